#pragma once
// Templates (prefabs): JSON node trees. A malformed file is reported with its path and what is
// wrong; nothing crashes and nothing is created.
//
// { "name": "Tips", "layer": "UI", "active": true, "tag": "Ball",
//   "position": [0, 0, 0], "scale": [1, 1, 1], "rotation": 0,
//   "rect": { "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
//             "size": [600, 120], "anchoredPosition": [0, 0] },   // or "offsetMin"/"offsetMax"
//   "components": [ { "type": "Image", "sprite": "Atlas/ui/tip_back" } ],
//   "children": [ ... ] }
#include <memory>
#include <string>

#include "engine/core/json.h"

namespace eng {

class Node;

struct Template {
    std::string path;  ///< resource path it was loaded from, for messages
    Json root;         ///< the node tree
};
using TemplatePtr = std::shared_ptr<const Template>;

/// The largest layout number a node keeps (position, z, scale, rotation, rect values); the game's
/// own go to about 13000. A larger one, or one past the float range, is kept at this bound when
/// the node is built, with a warning naming the node: float layout past it ends in infinities and
/// NaN cast to pixels.
inline constexpr double MaxLayoutNumber = 1e6;

/// Checks the node tree's shape; on failure writes what is wrong (with the JSON path) to error.
bool ValidateNodeJson(const Json& node, std::string& error, const std::string& where = "");

/// Builds the tree under `parent` (null: a new scene root) and runs Awake/OnEnable on it when it
/// is active. Returns the root, or null (with an error line) when the template is malformed.
Node* Instantiate(const TemplatePtr& tpl, Node* parent = nullptr);
Node* InstantiateJson(const Json& node, Node* parent, const std::string& sourceName);

/// Helpers for component Load/Save.
Json ToJson(float x, float y);
Json ToJson(float x, float y, float z);

}  // namespace eng
