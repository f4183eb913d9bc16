#pragma once
// Pointer events for the UI. One EventSystem per game reads the primary pointer every frame; the
// raycast over the root screen canvases finds the topmost raycast target under it (the one drawn
// last: higher sorting order, then later in the tree) and hands the press to the nearest
// PointerHandler at or above that target (a Button). A click fires when the pointer goes up over
// the same handler it went down on without having moved more than dragThreshold pixels; a
// longer move is a drag and goes to the nearest DragHandler above the target (a ScrollView).
//
//   { "type": "EventSystem", "dragThreshold": 5 }
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace eng {

class Node;
class Graphic;

/// What a handler is told. Positions are screen pixels, origin bottom left, y up.
struct PointerEvent {
    Vec2 position;
    Vec2 pressPosition;
    Vec2 delta;              ///< since the previous event
    Node* target = nullptr;  ///< the raycast target pressed
};

/// Receives presses and clicks (Button).
class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    /// The press turned into a drag: no click will follow.
    virtual void OnPointerCancel(const PointerEvent&) {}
};

/// Receives drags (ScrollView).
class DragHandler {
  public:
    virtual ~DragHandler() = default;
    /// The pointer went down over this handler's subtree (a drag may follow).
    virtual void OnInitializePotentialDrag(const PointerEvent&) {}
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
};

class EventSystem : public Component {
  public:
    float dragThreshold = 5;  ///< pixels

    /// The enabled event system (the last one enabled), or null.
    static EventSystem* current();
    /// Whether the pointer is over a UI raycast target now.
    bool IsPointerOverGameObject() const;
    /// The raycast target under the pointer when it went down (null when none or not pressed).
    Node* pressedTarget() const { return press_.target.get(); }
    bool isPointerDown() const { return pressing_; }
    bool isDragging() const { return dragging_; }

    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void Load(const Json& p) override;
    void Save(Json& p) const override;

  private:
    void Press(Vec2 p);
    void Move(Vec2 p);
    void Release(Vec2 p);
    PointerHandler* ClickHandler() const;
    DragHandler* Dragger() const;
    PointerEvent Event(Vec2 p) const;

    struct Press {
        Handle<Node> target;
        Handle<Component> handler;  // the PointerHandler
        Handle<Component> dragger;  // the DragHandler
    } press_;
    bool pressing_ = false;
    bool dragging_ = false;
    bool eligibleForClick_ = false;
    Vec2 pressPos_, lastPos_;
};

/// Marks a canvas as hit-testable. Root screen canvases are hit-tested with or without one; a
/// disabled GraphicRaycaster takes its canvas out of hit testing.
class GraphicRaycaster : public Component {};

/// The raycast targets under a screen point (pixels, y up), topmost first.
std::vector<Graphic*> RaycastAllUI(Vec2 screenPx);
/// The topmost raycast target's node under a screen point, or null.
Node* RaycastUI(Vec2 screenPx);
/// Whether the primary pointer is over a UI raycast target.
bool IsPointerOverUI();

/// A node's rectangle in screen pixels (origin bottom left, y up), through its canvas or, for a
/// world node, the highest-depth screen camera that sees it. Empty (size 0) when not on screen.
/// Its centre is where a scripted click on the node should go.
Rect ScreenRectOf(Node* n);
/// Screen pixels → the node's local space, and back. False when the node is not drawn anywhere.
bool ScreenToLocal(Node* n, Vec2 screenPx, Vec2& local);
bool LocalToScreen(Node* n, Vec2 local, Vec2& screenPx);

/// The nearest enabled component of type T at or above `n`.
template <class T>
T* FindInParents(Node* n);

}  // namespace eng

#include "engine/core/node.h"

template <class T>
T* eng::FindInParents(Node* n) {
    for (; n; n = n->parent())
        for (auto& c : n->components())
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->enabled()) return t;
    return nullptr;
}
