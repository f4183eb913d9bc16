/*
 * Gives UI elements a default rectangle hit test, which fails without a node, and reads and writes
 * their colour and raycast flag.
 */
#include "engine/ui/graphic.h"

#include "engine/core/node.h"
#include "engine/render/props.h"

namespace eng {

bool Graphic::HitTest(Vec2 local) const {
    return node() && node()->localRect().Contains(local);
}

void Graphic::Load(const Json& p) {
    color = props::ReadColor(p, "color", color);
    props::Read(p, "raycastTarget", raycastTarget);
}

void Graphic::Save(Json& p) const {
    p["color"] = props::WriteColor(color);
    p["raycastTarget"] = raycastTarget;
}

}  // namespace eng
