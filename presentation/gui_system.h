#pragma once
// GuiSystem: the user interface layer. It owns the UI camera ("UICamera"), the one screen-space
// canvas ("Canvas", 1080 x 1920 reference) with its three layer roots "GUI" (screens), "TIP"
// (short text tips) and "MASK" (the scene mask), the event system, and the list of open screens
// that decides their drawing order. Screens are opened and closed by name only:
//
//   GuiSystem::Add("ShopUI");                          // clone of "GUI/ShopUI" under "GUI"
//   GuiSystem::Add("SuccessUI", Callback::Of<&LevelManager::OnShown>(this), {score});
//   GuiSystem::Remove("ShopUI");                       // exit motion, then the screen's OnClose
//   GuiSystem::AddTips("Out Of Moves!");               // shown for 3 s
//
// Sorting orders inside the root canvas (each screen, tip and the mask has a canvas of its own
// that overrides the sorting): line graphics 2, a screen of type GUI 2 x n (n = open screens right
// after it was added), tips 1000, the scene mask 2000, a screen of type MASK 2000 + 2 x n. Orders
// are given at opening and never renumbered.
//
// The scene mask is a curtain band as wide as the canvas; MaskIn grows it down over the canvas
// (61 paced steps, about 1 s at 60 fps), MaskOut shrinks it away below (29 steps). A masked scene
// switch is SwitchSceneWithMask: every open screen closes, the curtain falls, the scene loads, and
// when the engine reports the new scene loaded the curtain rises again by itself.
//
// All state is one instance made on first use ("GuiSystem Awake"); its camera, canvas and event
// system survive scene loads, and so does every screen under the canvas unless it is closed.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "framework/callback.h"
#include "framework/enum_traits.h"
#include "presentation/cc_gui.h"

namespace eng {
class Node;
class Camera;
class Canvas;
}  // namespace eng

/// Direction of the scene mask.
enum class MaskType : int {
    UTOD = 0,  ///< the curtain falls from the top and rises away below
    DTOU = 1,  ///< the mirror placement: it grows and shrinks outside the canvas (never covers it)
    LTOR = 2,  ///< no placement of its own: the band grows where it is
    RTOL = 3,  ///< no placement of its own
};

template <>
struct EnumTraits<MaskType> {
    using E = MaskType;
    static constexpr EnumEntry<E> entries[] = {FIZZ_ENUM_ENTRY(E, UTOD), FIZZ_ENUM_ENTRY(E, DTOU),
                                               FIZZ_ENUM_ENTRY(E, LTOR), FIZZ_ENUM_ENTRY(E, RTOL)};
};

/// On the canvas node: runs the mask routines and holds the scene-loaded subscription.
class GuiSystemHelper : public eng::Component {
  public:
    /// Subscribes OnSceneLoaded to the engine's scene-loaded notice (once; a second call does
    /// nothing).
    void AddSceneLoadedListener();
    void RemoveSceneLoadedListener();
    bool listening() const { return listenerId_ != 0; }
    /// Starts MaskOut(UTOD) with no callback.
    void OnSceneLoaded(const std::string& scene, int loadSceneMode);

    void OnDestroy() override { RemoveSceneLoadedListener(); }
    /// Every frame: the back action (GuiSystem::Back) and the canvas's match rule for the current
    /// screen shape, so that a resized window keeps its layout.
    void Update() override;

  private:
    int listenerId_ = 0;
};

class GuiSystem {
  public:
    static constexpr const char* SceneMaskPath = "Prefab/SceneMask";
    static constexpr const char* TipsPath = "Prefab/Tips";
    static constexpr float MaskMinHeight = 367.0f;
    static constexpr float MaskMaxHeight = 3000.0f;
    /// Tip nodes in the pool, and how long a tip shows (timer ticks of 0.1 s).
    static constexpr int TipPoolSize = 6;
    static constexpr int TipTicks = 30;

    /// Camera (depth only, layer "UI", orthographic size 960, depth 1), canvas (screen space drawn
    /// by that camera, reference 1080 x 1920, matching height when the screen is at least twice as
    /// tall as wide, else width), raycaster, event system (drag threshold 5 px), layer roots.
    /// From then on a CCConfig::MsgKey::SHOW_TIP message [text] shows that text as a tip.
    static void Init();

    /// Opens the screen `name` (see the file comment); the callback runs with `args` in the same
    /// call, while the enter motion is still running. Null when its template cannot be loaded (the
    /// open list and the nodes are then unchanged).
    static CCGui* Add(const std::string& name, const Callback& callback = {}, const Args& args = {});
    /// Closes the screen with its exit motion; returns the new top screen (or null). A name
    /// without a node only leaves the open list.
    static CCGui* Remove(const std::string& name);
    /// The back action: closes the top screen (its Close, with the click) when its onBack is set
    /// and returns the new top screen; null and nothing done otherwise.
    static CCGui* Remove();
    /// What the back key does (Escape, Android back, the browser's back): Remove() when the top
    /// screen's onBack is set, otherwise the top screen's OnBack (the level's HUD pauses the game,
    /// the pause screen resumes it, the chapter list closes, the main menu leaves the game, nothing
    /// elsewhere). With no screen open (launch, a scene switch) it does nothing. The outcome goes to
    /// the platform (eng::platform::AnswerBack), which leaves when the screen let it.
    static void Back();
    /// Closes every open screen at once, newest first (OnClose, no motion, no sound), and empties
    /// the open list.
    static void Clear();
    /// The screen on the direct child of "GUI" with that name (shown or hidden), or null.
    static CCGui* FindUiByName(const std::string& name);
    /// The screen of the last open name, or null.
    static CCGui* FindLastUi();
    static const std::vector<std::string>& AddActiveUI(const std::string& name);
    static const std::vector<std::string>& RemoveActiveUI(const std::string& name);
    /// Names of the open screens, oldest first; the last is on top.
    static const std::vector<std::string>& activeUi();

    /// Starts MaskIn (inOrOut true) or MaskOut on the helper.
    static void StartMask(bool inOrOut, MaskType maskType, const Callback& callback = {},
                          const Args& args = {});
    /// The curtain grows from height 0 to 3000 (t = 0.1 per paced step while more than 5 short),
    /// then the scene-loaded notice is subscribed and the callback runs.
    static eng::Routine MaskIn(MaskType maskType, Callback callback, Args args);
    /// The curtain shrinks from 3000 to 367 (t = 0.2 per paced step while more than 5 above), then
    /// the notice is unsubscribed and the callback runs.
    static eng::Routine MaskOut(MaskType maskType, Callback callback, Args args);
    /// The masked scene switch: Clear, then MaskIn(UTOD) ending in CCGame::LoadOrReloadScene with
    /// [sceneName, needReload]. The cache pools are the caller's to clear first.
    static void SwitchSceneWithMask(const std::string& sceneName, bool needReload);

    /// Shows `text` on a tip for 3 s (a COMMON timer of 30 ticks). Six tips can show at once; a
    /// seventh takes the oldest one over (which still hides when its first timer fires).
    static void AddTips(const std::string& text);

    static eng::Canvas* GetGuiCanvas();
    static eng::Camera* GetGuiCamera();
    static GuiSystemHelper* GetGuiSysHelper();
    /// The layer roots "GUI", "TIP" and "MASK".
    static eng::Node* GuiHelper();
    static eng::Node* TipHelper();
    static eng::Node* MaskHelper();
    /// The scene mask node once a mask has run (null before).
    static eng::Node* SceneMask();

    /// The root canvas's size in canvas units.
    static eng::Vec2 GetScreenSize();
    /// The world point behind a UI node: its pivot goes through the canvas to a screen point, which
    /// `lookCamera` turns into a world position (z 0). False when either is missing.
    static bool GuiToWorldPosition(eng::Node* node, eng::Camera* lookCamera, eng::Vec3& worldPosition);
    /// Sum of the local positions of the node and all its ancestors (scales and turns ignored).
    static eng::Vec3 GetCanvasPosition(eng::Node* node);
    /// The canvas match rule: 1 (height) when height / width in whole pixels is 2 or more, else 0.
    static float MatchFor(int screenWidth, int screenHeight);
};
