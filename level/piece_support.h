#pragma once
// Shared helpers of the level's pieces: sprites by name from the start-up sprite table ("ball2",
// "ball1K", "ballradish3", ...) and the nodes of pooled pieces.
#include <string>

#include "engine/core/resources.h"
#include "framework/scene_types.h"

namespace eng {
class Node;
}

/// The sprite registered under `name`, or null when there is none.
eng::SpritePtr FindLevelSprite(const std::string& name);
/// Shows sprite `name` on the Image of `node`; a missing name or image leaves it unchanged.
void ShowLevelSprite(eng::Node* node, const std::string& name);
/// Clones the piece template `templatePath` under the level registry's BALL layer root (the
/// scene root when no level runs). Null, with an error line, when the template is missing.
eng::Node* MakePieceNode(const std::string& templatePath);
/// The level registry's BALL layer root, where every piece lives; null when no level runs.
eng::Node* PieceLayerRoot();
