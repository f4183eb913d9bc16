/*
 * Builds and runs the UI layer around one GuiState record that S() creates on demand, so any entry
 * point may come first. Opening a screen goes from template to node to CCGui, then into the list
 * of open names; that list gives the drawing order, the target of the back action and what Clear
 * closes. A masked scene switch is a chain: MaskIn covers the canvas, subscribes the helper to the
 * scene-loaded notice and runs the load callback; the notice starts MaskOut, which unsubscribes
 * again. Tips take a separate path through a node pool, and a timer returns each one. Engine
 * objects are kept as handles and looked up again at each use, because they can go away between
 * calls.
 */
#include "presentation/gui_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/platform/lifecycle.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "framework/cc_config.h"
#include "framework/cc_game.h"
#include "framework/cc_log.h"
#include "framework/cc_pool.h"
#include "framework/msg_system.h"
#include "framework/timer_system.h"
#include "presentation/anim_lib.h"
#include "presentation/asset_lib.h"

namespace {

// Nodes and components are held by handle, so a destroyed one reads as null instead of dangling.
// The whole record is replaced when the canvas is lost, which also drops the open list, the tip
// pool and initDone.
struct GuiState {
    bool ready = false;
    bool initDone = false;  // Init has run: the canvas follows the match rule from then on
    std::vector<std::string> activeUi;
    eng::Handle<eng::Node> cameraNode, canvasNode, eventNode;
    eng::Handle<eng::Node> guiHelper, tipHelper, maskHelper;
    eng::Handle<eng::Component> camera, canvas, helper;
    eng::Handle<eng::Node> sceneMask;
    // The node the tip pool was made with; once it is gone, AddTips builds a new pool.
    eng::Handle<eng::Node> tipNode;
    std::shared_ptr<CCNodePool> tipNodePool;
};

// Returns the component with its own type, so that adding, naming and taking the handle fit in one
// expression.
template <class T>
T* Named(T* component, const char* typeName) {
    component->SetTypeName(typeName);
    return component;
}

// The layer matters: the UI camera's culling mask holds "UI" alone, so a root on another layer
// would not be drawn by it.
eng::Node* LayerRoot(const char* name, eng::Node* canvas) {
    eng::Node* n = eng::Node::Create(name, canvas);
    n->SetLayer("UI");
    n->Stretch();
    return n;
}

// Camera, canvas, raycaster, event system and layer roots as Init describes them. Also run at
// set-up, so that the service never shows a half-made camera (one that would clear the screen).
void ApplySettings(GuiState& s) {
    auto* cam = static_cast<eng::Camera*>(s.camera.get());
    auto* canvas = static_cast<eng::Canvas*>(s.canvas.get());
    eng::Node* canvasNode = s.canvasNode.get();
    // Runs from both SetUp and Init, so every step below must bear repeating: plain values are
    // overwritten, and components are added just where they are missing.
    if (!cam || !canvas || !canvasNode) return;

    // Clearing depth alone keeps the picture of cameras drawn earlier visible behind the UI.
    cam->clearFlags = eng::CameraClear::DepthOnly;
    cam->cullingMask = eng::Layers::Mask({"UI"});
    cam->orthographic = true;
    // Half of the 1920 reference height, since an orthographic size counts from the centre to the
    // edge.
    cam->orthographicSize = 960;
    cam->depth = 1;

    canvas->renderMode = eng::CanvasMode::ScreenSpaceCamera;
    canvas->worldCamera = cam;
    canvas->worldCameraPath = std::string(CCConfig::UI_CAMERA_NAME);
    canvas->pixelPerfect = false;
    canvas->planeDistance = 100;
    canvas->sortingLayerID = 0;
    canvas->sortingOrder = 0;
    if (!canvasNode->GetComponent<eng::RectMask2D>())
        Named(canvasNode->AddComponent<eng::RectMask2D>(), "RectMask2D");

    canvas->referenceResolution = {float(CCConfig::DESIGN_RESOLUTION_WIDTH),
                                   float(CCConfig::DESIGN_RESOLUTION_HEIGHT)};
    // The reference size and the match value go in before SyncScreenRect, so that the rectangle is
    // worked out from them and not from the canvas's earlier values.
    canvas->matchWidthOrHeight = GuiSystem::MatchFor(eng::Screen::width(), eng::Screen::height());
    canvas->SyncScreenRect();

    auto* raycaster = canvasNode->GetComponent<CCGUIRaycaster>();
    if (!raycaster) raycaster = Named(canvasNode->AddComponent<CCGUIRaycaster>(), "CCGUIRaycaster");
    raycaster->DefaultSetOfGUI();

    if (eng::Node* es = s.eventNode.get())
        if (auto* events = es->GetComponent<eng::EventSystem>()) events->dragThreshold = 5;

    // The roots are stretched again because the canvas rectangle may have changed since LayerRoot
    // stretched them.
    for (eng::Node* root : {s.guiHelper.get(), s.tipHelper.get(), s.maskHelper.get()})
        if (root) root->Stretch();
}

// Builds everything from nothing. The handles must be stored in `s` before ApplySettings runs at
// the end, as it reads its objects from there and returns early when the camera or canvas is
// missing.
void SetUp(GuiState& s) {
    s = GuiState{};
    s.ready = true;
    CCLog::I("GuiSystem Awake");

    eng::Node* cameraNode = eng::Node::Create(std::string(CCConfig::UI_CAMERA_NAME));
    cameraNode->SetLayer("UI");
    s.cameraNode = cameraNode->handle();
    s.camera = Named(cameraNode->AddComponent<eng::Camera>(), "Camera")->handle();

    eng::Node* canvasNode = eng::Node::Create("Canvas");
    canvasNode->SetLayer("UI");
    s.canvasNode = canvasNode->handle();
    auto* canvas = Named(canvasNode->AddComponent<eng::Canvas>(), "Canvas");
    canvas->renderMode = eng::CanvasMode::ScreenSpaceCamera;
    // A first sync gives the canvas a size before the layer roots are created and stretched over
    // it.
    canvas->SyncScreenRect();
    s.canvas = canvas->handle();

    eng::Node* eventNode = eng::Node::Create("EventSystem");
    s.eventNode = eventNode->handle();
    Named(eventNode->AddComponent<eng::EventSystem>(), "EventSystem");

    s.helper = Named(canvasNode->AddComponent<GuiSystemHelper>(), "GuiSystemHelper")->handle();

    s.guiHelper = LayerRoot("GUI", canvasNode)->handle();
    s.tipHelper = LayerRoot("TIP", canvasNode)->handle();
    s.maskHelper = LayerRoot("MASK", canvasNode)->handle();

    // These three are the top-level nodes; the layer roots, the helper and the open screens live
    // under the canvas node and survive with it.
    cameraNode->DontDestroyOnLoad();
    canvasNode->DontDestroyOnLoad();
    eventNode->DontDestroyOnLoad();
    ApplySettings(s);
}

// Made on first use, and again when the engine was restarted under us (the canvas is gone).
GuiState& S() {
    GuiState& s = eng::RunState<GuiState>();
    // The canvas node stands for the whole set: if it is gone, all of it is built anew. initDone
    // is then false, so the per-frame match rule rests until Init runs again.
    if (!s.ready || !s.canvasNode) SetUp(s);
    return s;
}

// The screen node `name` under "GUI"; a node whose destroy is pending does not count, so a screen
// closed and reopened in the same frame gets a fresh clone.
eng::Node* FindUiNode(const std::string& name) {
    eng::Node* gui = S().guiHelper.get();
    if (!gui) return nullptr;
    for (size_t i = 0; i < gui->childCount(); ++i) {
        eng::Node* child = gui->GetChild(i);
        if (child->name() == name && !child->IsDestroyed()) return child;
    }
    return nullptr;
}

// The register step of an on-demand load.
eng::TemplatePtr LoadTemplate(const Args& args) {
    // A missing asset is only logged here. The arguments still go to RegisterUI, and its result
    // decides whether the caller gets a template.
    if (args.size() < 2 || !args[1].has_value()) CCLog::E("加载资源失败:" + ArgString(args, 0));
    return AssetLib::RegisterUI(args);
}

// The scene mask node, made from its template the first time.
eng::Node* MaskNode() {
    GuiState& s = S();
    eng::Node* maskRoot = s.maskHelper.get();
    if (!maskRoot) return nullptr;
    // The handle is tested first, so a mask that was destroyed, or never made, goes straight to
    // the template below.
    eng::Node* band = s.sceneMask ? maskRoot->Find("SceneMask") : nullptr;
    if (!band) {
        eng::TemplatePtr tpl = eng::Resources::LoadTemplate(GuiSystem::SceneMaskPath);
        band = tpl ? eng::Instantiate(tpl, maskRoot) : nullptr;
        if (!band) return nullptr;
        band->SetName("SceneMask");
        band->SetLayer("UI");
        s.sceneMask = band->handle();
    }
    // A canvas already on the band is left as it is, its sorting order included.
    if (!band->GetComponent<eng::Canvas>()) {
        auto* c = Named(band->AddComponent<eng::Canvas>(), "Canvas");
        c->overrideSorting = true;
        c->sortingOrder = CCConfig::MASK_LAYER_ORDER;
    }
    return band;
}

}  // namespace

// ---------------------------------------------------------------- helper

void GuiSystemHelper::AddSceneLoadedListener() {
    if (listenerId_) return;
    // The listener captures a handle and not `this`, so a notice that arrives after the helper has
    // gone does nothing.
    eng::Handle<eng::Component> self = handle();
    listenerId_ = eng::SceneManager::AddSceneLoaded([self](const std::string& scene, int mode) {
        if (auto* h = static_cast<GuiSystemHelper*>(self.get())) h->OnSceneLoaded(scene, mode);
    });
}

void GuiSystemHelper::RemoveSceneLoadedListener() {
    if (!listenerId_) return;
    eng::SceneManager::RemoveSceneLoaded(listenerId_);
    listenerId_ = 0;
}

void GuiSystemHelper::Update() {
    if (eng::Input::GetBackDown()) GuiSystem::Back();
    // Only the helper of the current state may write to the canvas, and only after Init. The back
    // action above is outside this condition.
    if (GuiSystem::GetGuiSysHelper() != this || !S().initDone) return;
    if (auto* canvas = static_cast<eng::Canvas*>(S().canvas.get()))
        canvas->matchWidthOrHeight = GuiSystem::MatchFor(eng::Screen::width(), eng::Screen::height());
}

void GuiSystemHelper::OnSceneLoaded(const std::string& /*scene*/, int /*loadSceneMode*/) {
    // MaskOut ends by removing the subscription, so a curtain is raised by the notice only after a
    // MaskIn has subscribed again.
    GuiSystem::StartMask(false, MaskType::UTOD);
}

// ---------------------------------------------------------------- set-up

void GuiSystem::Init() {
    // Layers below the GUI (the player record) ask for tips on the bus.
    if (!S().initDone)
        MsgSystem::Add(CCConfig::MsgKey::SHOW_TIP, Callback([](const Args& a) { AddTips(ArgString(a, 0)); }));
    // Set after the test above, so a repeated Init applies the settings again without subscribing
    // SHOW_TIP twice, which would show each tip twice.
    S().initDone = true;
    ApplySettings(S());
}

float GuiSystem::MatchFor(int screenWidth, int screenHeight) {
    if (screenWidth <= 0) return 0;
    // The division is between integers and drops the remainder: 1080 x 2400 gives 2 and matches
    // height, while 1080 x 2159 gives 1 and matches width.
    return screenHeight / screenWidth >= 2 ? 1.0f : 0.0f;
}

eng::Canvas* GuiSystem::GetGuiCanvas() {
    return static_cast<eng::Canvas*>(S().canvas.get());
}
eng::Camera* GuiSystem::GetGuiCamera() {
    return static_cast<eng::Camera*>(S().camera.get());
}
GuiSystemHelper* GuiSystem::GetGuiSysHelper() {
    return static_cast<GuiSystemHelper*>(S().helper.get());
}
eng::Node* GuiSystem::GuiHelper() {
    return S().guiHelper.get();
}
eng::Node* GuiSystem::TipHelper() {
    return S().tipHelper.get();
}
eng::Node* GuiSystem::MaskHelper() {
    return S().maskHelper.get();
}
eng::Node* GuiSystem::SceneMask() {
    return S().sceneMask.get();
}

// ---------------------------------------------------------------- screens

CCGui* GuiSystem::Add(const std::string& name, const Callback& callback, const Args& args) {
    GuiState& s = S();
    eng::TemplatePtr tpl = AssetLib::FindGui(name);
    if (!tpl) {
        CCLog::E("ui资源未加载，立即加载" + name);
        tpl = AssetLib::Load<eng::TemplatePtr>(name, "GUI/", CallbackR<eng::TemplatePtr>(&LoadTemplate));
        if (!tpl) return nullptr;
    }

    // An existing node is used again even when hidden; it is then switched on and keeps its CCGui,
    // whose HasUsed flag selects OnReuse over OnFirstUse below.
    eng::Node* node = FindUiNode(name);
    if (!node) {
        node = eng::Instantiate(tpl, s.guiHelper.get());
        if (!node) return nullptr;
        node->SetName(name);
    } else {
        node->SetActive(true);
    }
    auto* gui = node->GetComponent<CCGui>();
    if (!gui) {
        // A template without a screen component still opens and closes like a plain screen.
        CCLog::W("GuiSystem: " + name + " has no screen component; a plain one is used");
        gui = Named(node->AddComponent<CCGui>(), "CCGui");
    }

    if (gui->HasUsed()) {
        gui->OnReuse();
    } else {
        gui->OnFirstUse();
        gui->SetHasUsed(true);
    }
    // Must come before the sorting order is worked out, because the count used there includes this
    // screen.
    AddActiveUI(name);

    auto* canvas = node->GetComponent<eng::Canvas>();
    if (!canvas) canvas = Named(node->AddComponent<eng::Canvas>(), "Canvas");
    canvas->overrideSorting = true;
    const int n = static_cast<int>(s.activeUi.size());
    // The second open screen gets 4 as an ordinary screen, or 2004 as a MASK one, which puts it
    // above the curtain at 2000.
    canvas->sortingOrder = (gui->guiType == GuiType::MASK ? CCConfig::MASK_LAYER_ORDER : 0) + 2 * n;

    gui->Resize();
    gui->Enter();
    if (callback) callback(args);
    return gui;
}

CCGui* GuiSystem::Remove(const std::string& name) {
    CCGui* gui = FindUiByName(name);
    // The name leaves the list before the exit motion starts, so the result is already the screen
    // beneath: with A and B open, removing B returns A while B may still be moving out. The screen
    // is looked up first and may be null.
    RemoveActiveUI(name);
    if (gui) gui->Exit({}, {});
    return FindLastUi();
}

CCGui* GuiSystem::Remove() {
    CCGui* top = FindLastUi();
    if (!top || !top->onBack) return nullptr;
    top->Close({});
    return FindLastUi();
}

void GuiSystem::Back() {
    CCGui* top = FindLastUi();
    bool leave = false;
    if (top && top->onBack)
        Remove();
    else if (top)
        leave = !top->OnBack();
    // OnBack returning false means that the application may be left. The platform is answered in
    // every case, with false when no screen is open or when Remove took the action.
    eng::platform::AnswerBack(leave);
}

void GuiSystem::Clear() {
    GuiState& s = S();
    // Works on a copy, since a screen's OnClose may change the open list while this loop runs.
    const std::vector<std::string> names = s.activeUi;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        if (CCGui* gui = FindUiByName(*it)) gui->OnClose({});
    s.activeUi = {};
}

CCGui* GuiSystem::FindUiByName(const std::string& name) {
    eng::Node* node = FindUiNode(name);
    return node ? node->GetComponent<CCGui>() : nullptr;
}

// Looks at the last name alone: if that one has no live node the result is null, even when older
// screens are still open.
CCGui* GuiSystem::FindLastUi() {
    const auto& open = S().activeUi;
    return open.empty() ? nullptr : FindUiByName(open.back());
}

const std::vector<std::string>& GuiSystem::AddActiveUI(const std::string& name) {
    auto& open = S().activeUi;
    // A name already listed keeps its place, so opening a screen again neither duplicates it nor
    // moves it to the top of the list.
    if (std::find(open.begin(), open.end(), name) == open.end()) open.push_back(name);
    return open;
}

const std::vector<std::string>& GuiSystem::RemoveActiveUI(const std::string& name) {
    auto& open = S().activeUi;
    open.erase(std::remove(open.begin(), open.end(), name), open.end());
    return open;
}

const std::vector<std::string>& GuiSystem::activeUi() {
    return S().activeUi;
}

// ---------------------------------------------------------------- scene mask

void GuiSystem::StartMask(bool inOrOut, MaskType maskType, const Callback& callback, const Args& args) {
    GuiSystemHelper* helper = GetGuiSysHelper();
    if (!helper) return;
    helper->StartRoutine(inOrOut ? MaskIn(maskType, callback, args) : MaskOut(maskType, callback, args));
}

// The callback and arguments are taken by value because the routine suspends and outlives the call
// that started it; references could dangle after the first wait.
eng::Routine GuiSystem::MaskIn(MaskType maskType, Callback callback, Args args) {
    eng::Node* band = MaskNode();
    if (!band) {
        // Without a curtain the switch still has to happen.
        CCLog::E(std::string("GuiSystem: no scene mask at ") + SceneMaskPath);
    } else {
        eng::Handle<eng::Node> h = band->handle();
        const eng::Vec2 canvas = GetScreenSize();
        const float w = canvas.x, H = canvas.y;
        band->SetAnchors({0, 1}, {1, 1});
        // Both anchors lie on the top edge, so zero offsets give the band the full width and a
        // height of 0. The pivot at its top edge then makes it grow downwards.
        band->SetOffsets({0, 0}, {0, 0});
        band->SetPivot({0.5f, 1});
        // On a canvas 1920 high the top edge sits at 960 + 367 = 1327. At full height the bottom
        // reaches 1327 - 3000 = -1673, well past the canvas bottom at -960.
        if (maskType == MaskType::UTOD) band->SetLocalPosition({0, H / 2 + MaskMinHeight, 0});
        if (maskType == MaskType::DTOU) band->SetLocalPosition({0, -(H / 2 + MaskMinHeight), 0});
        AnimLib::PacedClock clock;
        while (band && MaskMaxHeight - band->rectSize().y > 5) {
            // Each step covers a tenth of what is left: 0, 300, 570 and so on. This never quite
            // arrives, hence the stop within 5 units and the exact size set afterwards. Frames in
            // which the clock does not tick only wait.
            if (clock.Tick()) band->SetSize({w, eng::Lerp(band->rectSize().y, MaskMaxHeight, 0.1f)});
            co_await eng::WaitForEndOfFrame();
            // The band may have been destroyed during the wait, so it is fetched again. If it is
            // gone the loop ends, and the callback still runs.
            band = h.get();
        }
        if (band) band->SetSize({w, MaskMaxHeight});
    }
    // Subscribed before the callback, which may load the scene; the other way round the notice
    // could be missed and the curtain would stay down.
    if (GuiSystemHelper* helper = GetGuiSysHelper()) helper->AddSceneLoadedListener();
    callback(args);
}

eng::Routine GuiSystem::MaskOut(MaskType maskType, Callback callback, Args args) {
    eng::Node* band = MaskNode();
    if (band) {
        eng::Handle<eng::Node> h = band->handle();
        const float w = GetScreenSize().x;
        band->SetAnchors({0, 0}, {1, 0});
        band->SetOffsets({0, 0}, {0, 0});
        band->SetPivot({0.5f, 0});
        // Starts from full height whatever size MaskIn left, now with the pivot on the bottom
        // edge, so that the top edge comes down.
        band->SetSize({w, MaskMaxHeight});
        // The bottom edge sits at -(1500 + 367) = -1867, so the band first reaches up to 1133 and
        // covers a canvas 1920 high. At its final height of 367 the top is at -1500, below the
        // canvas bottom at -960.
        if (maskType == MaskType::UTOD) band->SetLocalPosition({0, -(MaskMaxHeight / 2 + MaskMinHeight), 0});
        if (maskType == MaskType::DTOU) band->SetLocalPosition({0, MaskMaxHeight / 2 + MaskMinHeight, 0});
        AnimLib::PacedClock clock;
        while (band && band->rectSize().y - MaskMinHeight > 5) {
            // Each step removes a fifth of the excess over 367: 3000, 2473.4, about 2052 and so
            // on.
            if (clock.Tick()) band->SetSize({w, eng::Lerp(band->rectSize().y, MaskMinHeight, 0.2f)});
            co_await eng::WaitForEndOfFrame();
            band = h.get();
        }
        if (band) band->SetSize({w, MaskMinHeight});
    }
    if (GuiSystemHelper* helper = GetGuiSysHelper()) helper->RemoveSceneLoadedListener();
    callback(args);
}

void GuiSystem::SwitchSceneWithMask(const std::string& sceneName, bool needReload) {
    Clear();
    // The load is passed as the callback, so it starts only once MaskIn has finished; the screens
    // were already closed before the curtain began to move.
    StartMask(true, MaskType::UTOD, Callback::Of<&CCGame::LoadOrReloadScene>(), {sceneName, needReload});
}

// ---------------------------------------------------------------- tips

void GuiSystem::AddTips(const std::string& text) {
    GuiState& s = S();
    // Both are tested because the pool can outlive the node it was made with.
    if (!s.tipNodePool || !s.tipNode) {
        eng::TemplatePtr tpl = eng::Resources::LoadTemplate(TipsPath);
        eng::Node* tip = tpl ? eng::Instantiate(tpl, s.tipHelper.get()) : nullptr;
        if (!tip) {
            CCLog::E("GuiSystem: no tip template at " + std::string(TipsPath));
            return;
        }
        auto* canvas = tip->GetComponent<eng::Canvas>();
        if (!canvas) canvas = Named(tip->AddComponent<eng::Canvas>(), "Canvas");
        canvas->overrideSorting = true;
        canvas->sortingOrder = CCConfig::TIP_LAYER_ORDER;
        s.tipNode = tip->handle();
        s.tipNodePool = std::make_shared<CCNodePool>(tip, TipPoolSize);
    }
    eng::Node* tip = s.tipNodePool->Add(PoolScaleType::RECYCLE, {0, 0});
    if (!tip) return;
    if (eng::Node* label = tip->Find("Text"))
        if (auto* t = label->GetComponent<eng::Text>()) t->SetText(text);
    // The timer holds the pool weakly: it does not keep a replaced pool alive, and if the pool has
    // gone by then, nothing is put back.
    std::weak_ptr<CCNodePool> pool = s.tipNodePool;
    TimerSystem::Add(TimerType::COMMON, 1, TipTicks, Callback([pool](const Args& a) {
                         if (auto p = pool.lock()) p->Put(a);
                     }),
                     {tip->handle()});
}

// ---------------------------------------------------------------- coordinates

eng::Vec2 GuiSystem::GetScreenSize() {
    GuiState& s = S();
    auto* canvas = static_cast<eng::Canvas*>(s.canvas.get());
    eng::Node* node = s.canvasNode.get();
    if (!canvas || !node) return {};
    // Synced on each call, so the size fits the current screen even if it changed since the last
    // sync.
    canvas->SyncScreenRect();
    return node->rectSize();
}

// The output is written only on success; on false the caller's worldPosition keeps its old value.
bool GuiSystem::GuiToWorldPosition(eng::Node* node, eng::Camera* lookCamera, eng::Vec3& worldPosition) {
    GuiState& s = S();
    auto* canvas = static_cast<eng::Canvas*>(s.canvas.get());
    eng::Node* canvasNode = s.canvasNode.get();
    if (!node || !lookCamera || !canvas || !canvasNode) return false;
    canvas->SyncScreenRect();
    // The node's pivot in canvas units (origin at the canvas centre), then screen pixels.
    const eng::Vec2 local = canvasNode->InverseTransformPoint(node->position().xy());
    const eng::Vec2 screen = canvas->CanvasToScreen(local);
    eng::Vec3 world = lookCamera->ScreenToWorldPoint({screen.x, screen.y, 0});
    worldPosition = {world.x, world.y, 0};
    return true;
}

eng::Vec3 GuiSystem::GetCanvasPosition(eng::Node* node) {
    eng::Vec3 sum;
    // The walk includes the node itself and goes up to the topmost parent; a null node adds
    // nothing.
    for (eng::Node* n = node; n; n = n->parent()) sum = sum + n->localPosition();
    return sum;
}
