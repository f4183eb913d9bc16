#pragma once
// The base of the UI's visible elements (Image, RawImage, Text): a colour, whether the element
// takes pointer presses, and a tint that transitions (a pressed button) apply without touching
// the colour itself.
#include "engine/core/component.h"
#include "engine/render/drawable.h"

namespace eng {

class Graphic : public Drawable {
  public:
    Color color = Color::White();
    bool raycastTarget = true;    ///< takes pointer presses (and blocks what lies below)
    Color tint = Color::White();  ///< multiplied into the colour when drawing; not saved

    /// Colour as drawn: colour times tint, alpha times the enclosing groups' opacity.
    Color drawColor(float groupAlpha = 1) const {
        return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * groupAlpha};
    }
    /// Whether a point in the node's local space hits this element (its rectangle by default).
    virtual bool HitTest(Vec2 local) const;
    bool TakesPresses() const override { return raycastTarget; }

    /// Reads "color" and "raycastTarget".
    void Load(const Json& p) override;
    void Save(Json& p) const override;
};

/// A component that clips its node's subtree to the node's rectangle (drawing and raycasts).
class RectMask2D : public Component, public ClipSource {
  public:
    Node* ClipNode() override { return node(); }
};

}  // namespace eng
