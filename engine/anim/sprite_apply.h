#pragma once
// How a "sprite" key reaches whatever draws the target. Not for game code.
#include <string>

namespace eng {
class Node;
namespace detail {
/// Shows the sprite at resource path `path` on the target's picture component.
void ApplyAnimSprite(Node* target, const std::string& path);
}  // namespace detail
}  // namespace eng
