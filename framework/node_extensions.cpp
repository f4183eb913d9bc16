/*
 * Wraps node setters so that a caller can change one coordinate, or a whole position or size, in
 * one call. The single-axis setters read the full vector, replace one part and write it all back.
 * The shorter overloads convert their arguments and forward to one that does the write, and the
 * RectNode versions act on the layout rectangle instead of the transform.
 */
#include "framework/node_extensions.h"

#include <cmath>

float NodeExtensions::SetX(eng::Node* node, float value) {
    eng::Vec3 p = node->position();
    p.x = value;
    // The vector is a local copy, so the change reaches the node only through this write.
    node->SetPosition(p);
    return value;
}
float NodeExtensions::SetY(eng::Node* node, float value) {
    eng::Vec3 p = node->position();
    p.y = value;
    node->SetPosition(p);
    return value;
}
float NodeExtensions::SetZ(eng::Node* node, float value) {
    eng::Vec3 p = node->position();
    p.z = value;
    node->SetPosition(p);
    return value;
}
float NodeExtensions::SetLocalX(eng::Node* node, float value) {
    eng::Vec3 p = node->localPosition();
    p.x = value;
    node->SetLocalPosition(p);
    return value;
}
float NodeExtensions::SetLocalY(eng::Node* node, float value) {
    eng::Vec3 p = node->localPosition();
    p.y = value;
    node->SetLocalPosition(p);
    return value;
}
float NodeExtensions::SetLocalZ(eng::Node* node, float value) {
    eng::Vec3 p = node->localPosition();
    p.z = value;
    node->SetLocalPosition(p);
    return value;
}

eng::Vec3 NodeExtensions::SetPosition(eng::Node* node, float x, float y, float z) {
    return SetPosition(node, eng::Vec3{x, y, z});
}
eng::Vec3 NodeExtensions::SetPosition(eng::Node* node, eng::Vec3 position) {
    // Writes the local position, whereas SetX, SetY and SetZ write the world position; mixing them
    // on a child node mixes two coordinate spaces.
    node->SetLocalPosition(position);
    return position;
}

eng::Vec3 NodeExtensions::SetScale(eng::Node* node, float x, float y, float z) {
    node->SetLocalScale({x, y, z});
    return {x, y, z};
}
eng::Vec3 NodeExtensions::SetScale(eng::Node* node, float xAndYAndZ) {
    return SetScale(node, xAndYAndZ, xAndYAndZ, xAndYAndZ);
}
eng::Vec3 NodeExtensions::SetScale(eng::Node* node, eng::Vec2 scale) {
    // The former z scale is not kept: a scale of (2, 3) is written as (2, 3, 0).
    return SetScale(node, scale.x, scale.y, 0);
}

eng::Vec2 NodeExtensions::SetPosition(RectNode rect, float x, float y) {
    return SetPosition(rect, eng::Vec2{x, y});
}
eng::Vec2 NodeExtensions::SetPosition(RectNode rect, eng::Vec2 position) {
    // Called for its effect, with the result unused: it makes sure the node has a rectangle before
    // the anchored position is set.
    rect.node->rect();
    rect.node->SetAnchoredPosition(position);
    return position;
}

eng::Vec2 NodeExtensions::SetScale(RectNode rect, float x, float y) {
    return SetScale(rect, eng::Vec2{x, y});
}
eng::Vec2 NodeExtensions::SetScale(RectNode rect, float xAndY) {
    return SetScale(rect, eng::Vec2{xAndY, xAndY});
}
eng::Vec2 NodeExtensions::SetScale(RectNode rect, eng::Vec2 size) {
    // The rectangle must exist before it can be given a size, as in SetPosition above.
    rect.node->rect();
    rect.node->SetSize(size);
    return size;
}

bool NodeExtensions::Contains(const eng::Node* node, const eng::Node* other) {
    const eng::Vec3 a = node->position(), b = other->position();
    const eng::Vec3 sa = node->localScale(), sb = other->localScale();
    // Touching edges count as overlap, and z is ignored. With x positions 0 and 3 and x scales 2
    // and 4, the distance 3 equals the limit (2 + 4) / 2, so the x test passes; at 3.5 it would
    // fail. Swapping the two nodes gives the same answer.
    return std::abs(a.x - b.x) <= (sa.x + sb.x) / 2 && std::abs(a.y - b.y) <= (sa.y + sb.y) / 2;
}
