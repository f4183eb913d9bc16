#pragma once
// Placing and sizing nodes. Each setter returns the value it set.
//
// Node operations take eng::Node*; UI rectangle operations take a RectNode, so that
// SetScale(node, 2) (all three axes of the local scale) and SetScale(RectNode(node), 200) (the
// rectangle's size) cannot be confused.
#include "engine/core/math.h"
#include "engine/core/node.h"

/// A node addressed through its layout rectangle (one is added when it has none).
struct RectNode {
    explicit RectNode(eng::Node* n) : node(n) {}
    eng::Node* node;
};

class NodeExtensions {
  public:
    static eng::Vec2 IgnoreAxisY(eng::Vec3 v) { return {v.x, v.z}; }
    static eng::Vec2 IgnoreAxisZ(eng::Vec3 v) { return {v.x, v.y}; }

    /// One coordinate of the world position; the other two are kept.
    static float SetX(eng::Node* node, float value);
    static float SetY(eng::Node* node, float value);
    static float SetZ(eng::Node* node, float value);
    /// One coordinate of the local position.
    static float SetLocalX(eng::Node* node, float value);
    static float SetLocalY(eng::Node* node, float value);
    static float SetLocalZ(eng::Node* node, float value);

    /// The local position.
    static eng::Vec3 SetPosition(eng::Node* node, float x, float y, float z);
    static eng::Vec3 SetPosition(eng::Node* node, eng::Vec3 position);
    /// The local scale: three values, one value for all three axes, or a 2D value (z = 0).
    static eng::Vec3 SetScale(eng::Node* node, float x, float y, float z);
    static eng::Vec3 SetScale(eng::Node* node, float xAndYAndZ);
    static eng::Vec3 SetScale(eng::Node* node, eng::Vec2 scale);

    /// The rectangle's anchored position.
    static eng::Vec2 SetPosition(RectNode rect, float x, float y);
    static eng::Vec2 SetPosition(RectNode rect, eng::Vec2 position);
    /// The rectangle's size (not its scale).
    static eng::Vec2 SetScale(RectNode rect, float x, float y);
    static eng::Vec2 SetScale(RectNode rect, float xAndY);
    static eng::Vec2 SetScale(RectNode rect, eng::Vec2 size);

    /// The boxes overlap on x and y: on each axis the distance of the world positions is at most
    /// half the sum of the two local scales.
    static bool Contains(const eng::Node* node, const eng::Node* other);

    template <class T>
    static T* GetOrAddComponent(eng::Node* node) {
        return node ? node->GetOrAddComponent<T>() : nullptr;
    }
};
