#pragma once
// Button: click listeners, a tint of its graphic by state and a small press (scale 0.95) while
// the pointer holds it.
//
//   { "type": "Button", "interactable": true, "transition": "colorTint",
//     "normalColor": [1, 1, 1, 1], "pressedColor": [0.78, 0.78, 0.78, 1],
//     "disabledColor": [0.78, 0.78, 0.78, 0.5], "pressedScale": 0.95, "target": "Icon" }
#include <functional>
#include <map>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/event_system.h"

namespace eng {

class Graphic;

enum class ButtonTransition { None, ColorTint };

class Button : public Component, public PointerHandler {
  public:
    bool interactable = true;
    ButtonTransition transition = ButtonTransition::ColorTint;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float pressedScale = 0.95f;  ///< 1: no press feedback
    std::string targetPath;      ///< child path of the tinted graphic; empty: this node's graphic

    /// Adds a click listener; returns an id for RemoveListener.
    int AddListener(std::function<void()> fn);
    void RemoveListener(int id);
    void RemoveAllListeners();
    size_t listenerCount() const { return listeners_.size(); }
    /// Runs the listeners as a click does (nothing when not interactable or not active).
    void Click();
    bool isPressed() const { return pressed_; }
    /// The graphic the colour transition tints (null when none).
    Graphic* targetGraphic() const;

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;
    void OnPointerCancel(const PointerEvent& e) override;
    void LateUpdate() override;
    void OnDisable() override;
    void Load(const Json& p) override;
    void Save(Json& p) const override;

  private:
    void SetPressed(bool p);
    void ApplyTint();

    std::map<int, std::function<void()>> listeners_;
    int nextId_ = 1;
    bool pressed_ = false;
    Vec3 restScale_{1, 1, 1};
};

}  // namespace eng
