#include "engine/anim/sprite_apply.h"

#include "engine/core/node.h"

namespace eng::detail {

void ApplyAnimSprite(Node* /*target*/, const std::string& /*path*/) {}

}  // namespace eng::detail
