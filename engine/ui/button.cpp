/*
 * Turns pointer events into a pressed state and listener calls. Down, up, cancel and disabling go
 * through SetPressed, which scales the node and refreshes the tint, while a click runs the
 * listeners without touching the pressed state. LateUpdate reapplies the tint, so direct changes
 * to the public fields show without a setter.
 */
#include "engine/ui/button.h"

#include <vector>

#include "engine/core/node.h"
#include "engine/render/props.h"
#include "engine/ui/graphic.h"

namespace eng {

int Button::AddListener(std::function<void()> fn) {
    // Ids count up and are not reused, even after RemoveAllListeners, so a stale id cannot remove
    // a newer listener.
    int id = nextId_++;
    listeners_[id] = std::move(fn);
    return id;
}

void Button::RemoveListener(int id) {
    listeners_.erase(id);
}
void Button::RemoveAllListeners() {
    listeners_.clear();
}

void Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return;
    // Listeners may add or remove listeners (or destroy the button): run over a copy.
    std::vector<std::function<void()>> fns;
    fns.reserve(listeners_.size());
    // Because of the copy, a listener removed by an earlier one still runs in this click, and one
    // added now waits for the next.
    for (auto& [id, fn] : listeners_) fns.push_back(fn);
    auto alive = handle();
    for (auto& fn : fns) {
        if (!alive) break;
        if (fn) fn();
    }
}

Graphic* Button::targetGraphic() const {
    Node* n = node();
    if (!n) return nullptr;
    // A path that finds no node gives null; there is no fallback to this node's own graphic.
    if (!targetPath.empty()) n = n->Find(targetPath);
    return n ? n->GetComponent<Graphic>() : nullptr;
}

void Button::SetPressed(bool p) {
    // Ignoring an unchanged state protects restScale_: a second press would save the shrunken
    // scale as the rest scale, taking 1 to 0.95 and then 0.9025.
    if (p == pressed_ || !node()) return;
    pressed_ = p;
    if (pressedScale != 1) {
        if (p) {
            restScale_ = node()->localScale();
            node()->SetLocalScale(restScale_ * pressedScale);
        } else {
            node()->SetLocalScale(restScale_);
        }
    }
    ApplyTint();
}

void Button::ApplyTint() {
    if (transition != ButtonTransition::ColorTint) return;
    if (Graphic* g = targetGraphic())
        g->tint = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
}

void Button::OnPointerDown(const PointerEvent&) {
    if (interactable) SetPressed(true);
}
// Release does not check interactable, so a button switched off while held still gets its scale
// back.
void Button::OnPointerUp(const PointerEvent&) {
    SetPressed(false);
}
void Button::OnPointerCancel(const PointerEvent&) {
    SetPressed(false);
}
void Button::OnPointerClick(const PointerEvent&) {
    Click();
}

void Button::LateUpdate() {
    if (pressed_ && !interactable) SetPressed(false);
    ApplyTint();
}

void Button::OnDisable() {
    SetPressed(false);
}

void Button::Load(const Json& p) {
    props::Read(p, "interactable", interactable);
    if (auto it = p.find("transition"); it != p.end())
        transition = props::Is(*it, "none") ? ButtonTransition::None : ButtonTransition::ColorTint;
    normalColor = props::ReadColor(p, "normalColor", normalColor);
    pressedColor = props::ReadColor(p, "pressedColor", pressedColor);
    disabledColor = props::ReadColor(p, "disabledColor", disabledColor);
    props::Read(p, "pressedScale", pressedScale);
    props::Read(p, "target", targetPath);
}

void Button::Save(Json& p) const {
    p["interactable"] = interactable;
    p["transition"] = transition == ButtonTransition::None ? "none" : "colorTint";
    p["normalColor"] = props::WriteColor(normalColor);
    p["pressedColor"] = props::WriteColor(pressedColor);
    p["disabledColor"] = props::WriteColor(disabledColor);
    p["pressedScale"] = pressedScale;
    if (!targetPath.empty()) p["target"] = targetPath;
}

}  // namespace eng
