#pragma once
// CCGui: the base of every screen, a component on the root node of the screen's template
// ("GUI/" + name). The template fixes the screen's settings; the GUI system opens and closes the
// screen by name and calls its hooks in a fixed order:
//
//   open:  OnFirstUse (first time) or OnReuse, sorted, Resize, Enter → enter motion → UpdateData
//   close: Exit → exit motion → OnClose (destroy, hide or keep the node, by closeType)
//
// Screens override OnFirstUse, OnReuse, UpdateData, Close and OnClose, and register their class
// with the component registry under their own name ("MainUI"):
//
//   { "name": "PauseUI", "layer": "UI", "components": [ { "type": "PauseUI", "guiType": "GUI",
//     "closeType": "HIDE", "enterType": "SCALEUP", "exitType": "SCALEDOWN", "isElastic": false,
//     "allowDelayUpdate": false, "onBack": true } ] }
//
// Motions: NONE (and ROTATE, and anything unknown) as enter type places the screen at once.
// FADE fades the screen's subtree in over 0.25 s (and out, as exit type) and then goes on like NONE
// (UpdateData at the end of the fade in; OnClose and the callback at the end of the fade out).
// ROTATE as exit type spins the screen once while it shrinks to nothing (0.3 s), then closes.
// So every exit ends in OnClose: no screen stays on display after its name left the open list,
// except one of close type NEVER, which by definition is left as it is.
//
// A new Enter or Exit stops the motion still running from the previous one, so a screen reopened
// while its exit motion runs stays open.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/event_system.h"
#include "framework/callback.h"
#include "framework/cc_object.h"
#include "framework/enum_traits.h"

namespace eng {
class Node;
}

/// The band of sorting orders a screen is put in.
enum class GuiType : int {
    GUI = 0,   ///< among the screens: 2 x n
    MASK = 1,  ///< above the tips and the scene mask: 2000 + 2 x n
};

/// What OnClose does with the screen's node.
enum class CloseType : int {
    DEFAULT = 0,  ///< OnRelease, then destroy the node
    HIDE = 1,     ///< OnRecycle, then hide the node (reopened with OnReuse)
    NEVER = 2,    ///< leave the node as it is
};

/// Enter and exit motions.
enum class MotionType : int {
    NONE = 0,
    FADE = 1,
    SCALEUP = 2,
    SCALEDOWN = 3,
    ROTATE = 4,
    MOVELEFT = 5,
    MOVERIGHT = 6,
    MOVEUP = 7,
    MOVEDOWN = 8,
};

template <>
struct EnumTraits<GuiType> {
    using E = GuiType;
    static constexpr EnumEntry<E> entries[] = {FIZZ_ENUM_ENTRY(E, GUI), FIZZ_ENUM_ENTRY(E, MASK)};
};
template <>
struct EnumTraits<CloseType> {
    using E = CloseType;
    static constexpr EnumEntry<E> entries[] = {FIZZ_ENUM_ENTRY(E, DEFAULT), FIZZ_ENUM_ENTRY(E, HIDE),
                                               FIZZ_ENUM_ENTRY(E, NEVER)};
};
template <>
struct EnumTraits<MotionType> {
    using E = MotionType;
    static constexpr EnumEntry<E> entries[] = {
        FIZZ_ENUM_ENTRY(E, NONE),      FIZZ_ENUM_ENTRY(E, FADE),   FIZZ_ENUM_ENTRY(E, SCALEUP),
        FIZZ_ENUM_ENTRY(E, SCALEDOWN), FIZZ_ENUM_ENTRY(E, ROTATE), FIZZ_ENUM_ENTRY(E, MOVELEFT),
        FIZZ_ENUM_ENTRY(E, MOVERIGHT), FIZZ_ENUM_ENTRY(E, MOVEUP), FIZZ_ENUM_ENTRY(E, MOVEDOWN)};
};

class CCGui : public eng::Component, public CCObject {
  public:
    /// Seconds of the fade motion.
    static constexpr float FadeTime = 0.25f;
    /// Seconds of the spin-and-shrink exit.
    static constexpr float SpinTime = 0.3f;

    // --- settings fixed by the template ---
    GuiType guiType = GuiType::GUI;
    CloseType closeType = CloseType::DEFAULT;
    /// Without an enter motion: UpdateData 0.2 s after opening instead of at once.
    bool allowDelayUpdate = false;
    /// The slides use ElasticMove instead of Move.
    bool isElastic = false;
    MotionType enterType = MotionType::NONE;
    MotionType exitType = MotionType::NONE;
    /// The back action (GuiSystem::Remove()) may close this screen when it is on top.
    bool onBack = false;
    /// Canvas units the layout needs across (0: it fits any screen): a narrower screen shows it
    /// whole, scaled down (FitChildrenToWidth, each frame).
    float fitWidth = 0;

    // --- reuse protocol (Init comes from CCObject: OnReuse when used, else OnFirstUse) ---
    void OnFirstUse() override {}
    void OnReuse() override {}
    void OnRecycle() override {}
    void OnRelease() override {}

    /// Starts the enter motion (GuiSystem::Add calls it after sorting and Resize).
    virtual void Enter();
    /// Starts the exit motion; at its end the screen's own OnClose runs, then `callback`, both with
    /// `args` (with an empty array when the exit type has no motion).
    virtual void Exit(Callback callback = {}, Args args = {});
    /// Plays "click" on the player "GUI", then GuiSystem::Remove(this screen's name). Screens bind
    /// it to their close buttons; the back action calls it too.
    virtual void Close(const Args& args);
    /// HIDE: OnRecycle, then hide the node. NEVER: nothing. DEFAULT (and anything else):
    /// OnRelease, then destroy the node.
    virtual void OnClose(const Args& args);
    /// The back action reached this screen on top while its onBack is false. True when the screen
    /// used it (the base swallows it); false lets the back leave the game, as the main menu does.
    virtual bool OnBack() { return true; }

    /// Fills the parent (the "GUI" node): anchors (0, 0)-(1, 1), zero offsets.
    void Resize();
    /// Keeps a layout with a fitWidth whole on a narrower screen. A screen that overrides it
    /// and has a fitWidth calls it.
    void LateUpdate() override {
        if (fitWidth > 0) FitChildrenToWidth(fitWidth);
    }

    void Load(const eng::Json& p) override;
    void Save(eng::Json& p) const override;

  protected:
    /// Refreshes the screen's content; called when the enter motion ends. Empty in the base.
    virtual void UpdateData(const Args& /*args*/) {}
    /// Plays "click" on the player "GUI", then opens the screen `uiName`.
    void Open(const std::string& uiName);
    /// A layout made `layoutWidth` canvas units wide, shown whole on a narrower screen (a phone
    /// taller than 1:2): the screen's children anchored at a point are scaled down by width /
    /// layoutWidth, their distance from the anchor too; stretched children stay as they are.
    /// Call it every frame (LateUpdate): it follows the window, and undoes itself at full width.
    void FitChildrenToWidth(float layoutWidth);
    /// Gives the node a Button when it has none; with needClear every listener added before is
    /// dropped; then a click calls `callback` with `callbackData`. Nothing else happens on a click.
    void AddClickEvent(eng::Node* node, Callback callback, bool needClear = true, Args callbackData = {});

  private:
    struct FitChild {
        eng::Handle<eng::Node> node;
        eng::Vec2 position;
        eng::Vec3 scale;
    };
    std::vector<FitChild> fitChildren_;  // as laid out, before FitChildrenToWidth
    float fitScale_ = 1.0f;
    /// Waits `delayTime` seconds, then UpdateData with an empty array.
    eng::Routine UpdateDataAfter(float delayTime);
    eng::Routine SpinAndShrink(float seconds, Callback completion, Args args);
    void CallUpdateData(const Args& args) { UpdateData(args); }
    /// Runs `r` as this screen's motion, stopping the one before.
    void StartMotion(eng::Routine r);
    void StopMotion();

    eng::RoutineId motion_ = 0;
    eng::RoutineId delayedUpdate_ = 0;
};

/// The raycaster the GUI system puts on the root canvas. Our toolkit hit-tests every graphic of the
/// canvas; these settings are kept (and saved) so that templates and tools can carry them.
class CCGUIRaycaster : public eng::GraphicRaycaster {
  public:
    enum class BlockingObjects : int { None = 0, TwoD = 1, ThreeD = 2, All = 3 };

    bool ignoreReversedGraphics = true;
    BlockingObjects blockingObjects = BlockingObjects::None;
    int blockingMask = -1;  ///< all layers

    /// Reversed graphics ignored, nothing blocks the rays, blocking mask all layers.
    void DefaultSetOfGUI();
    void SetIgnoreReversedGraphics(bool isIgnore) { ignoreReversedGraphics = isIgnore; }
    void SetBlockingObjects(BlockingObjects kind) { blockingObjects = kind; }
    void SetBlockingMask(int layerMask) { blockingMask = layerMask; }

    void Load(const eng::Json& p) override;
    void Save(eng::Json& p) const override;
};
