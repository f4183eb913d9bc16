#pragma once
// ScrollView: a vertical (optionally horizontal) scrolling list. The pointer drags the content
// node inside the viewport node, which clips it. Elastic movement lets the content overshoot and
// springs it back; unrestricted lets it go anywhere; clamped stops at the edges. Released with
// speed, it glides on (inertia).
//
//   { "type": "ScrollView", "content": "Viewport/Content", "viewport": "Viewport",
//     "vertical": true, "horizontal": false, "movementType": "elastic", "elasticity": 0.1,
//     "inertia": true, "decelerationRate": 0.135 }
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/render/drawable.h"
#include "engine/ui/event_system.h"

namespace eng {

enum class ScrollMovement { Unrestricted, Elastic, Clamped };

class ScrollView : public Component, public DragHandler, public ClipSource {
  public:
    std::string contentPath = "Viewport/Content";  ///< relative to this node
    std::string viewportPath = "Viewport";         ///< relative to this node; empty: this node
    bool vertical = true;
    bool horizontal = false;
    ScrollMovement movementType = ScrollMovement::Elastic;
    float elasticity = 0.1f;  ///< seconds the spring takes to settle back
    bool inertia = true;
    float decelerationRate = 0.135f;  ///< velocity kept per second
    Vec2 velocity;                    ///< content units per second

    Node* content();
    Node* viewport();
    void SetContent(Node* n);
    void SetViewport(Node* n);
    /// 0 = scrolled to the bottom, 1 = at the top.
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float v);
    /// 0 = at the left, 1 = at the right.
    float horizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float v);
    void StopMovement() { velocity = {}; }
    bool isDragging() const { return dragging_; }

    Node* ClipNode() override { return viewport(); }
    void OnInitializePotentialDrag(const PointerEvent& e) override;
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;
    void LateUpdate() override;
    void OnDisable() override;
    void Load(const Json& p) override;
    void Save(Json& p) const override;

  private:
    struct Bounds {
        Rect view, content;  // in the viewport's local space
    };
    bool GetBounds(Bounds& b);
    /// How far the content must move (viewport space) to sit inside the view after moving by delta.
    Vec2 CalculateOffset(const Bounds& b, Vec2 delta) const;
    Vec2 ContentPosition();
    void SetContentPosition(Vec2 p);
    Vec2 ViewToContentParent(Vec2 v);
    Vec2 ContentParentToView(Vec2 v);
    void SetNormalized(int axis, float v);
    float Normalized(int axis);

    Handle<Node> content_, viewport_;
    bool dragging_ = false;
    Vec2 pointerStart_, contentStart_, prevPosition_;
};

}  // namespace eng
