#include "engine/core/engine.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include <unistd.h>

#include "engine/core/component.h"
#include "engine/core/input.h"
#include "engine/core/internal.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace eng {
namespace {
// The finger that drives the pointer while it is down; other fingers are ignored.
struct FingerState {
    bool down = false;
    SDL_FingerID id = 0;
};

struct Snapshot;

// The loop's state for one run (see RunState).
struct EngineState {
    EngineOptions options;
    FingerState finger;
    bool initialized = false;
    bool sdl = false;
    bool quit = false;
    bool inFrame = false;
    // Both lists are replaced, never changed in place, so that a pass over them can keep the
    // list it started with while a system or hook adds or removes one.
    std::shared_ptr<const std::vector<EngineSystem*>> systems =
        std::make_shared<std::vector<EngineSystem*>>();
    std::shared_ptr<const std::map<int, std::function<void()>>> hooks =
        std::make_shared<std::map<int, std::function<void()>>>();
    int nextHook = 1;
    std::function<bool(const std::filesystem::path&)> capture;
    std::vector<Handle<Node>> destroyNodes;
    std::vector<Handle<Component>> destroyComponents;
    double fixedAccumulator = 0;
    int fixedTicks = 0;  // headless: 1/300 s units
    std::chrono::steady_clock::time_point lastFrame;
    bool firstFrame = true;
    std::shared_ptr<Snapshot> active;  // the frame's running components (ActiveComponents)
};
EngineState& E() {
    return RunState<EngineState>();
}

// Who to reset at every Shutdown: the one list that outlives the runs (never destroyed, as
// Shutdown may run during static teardown).
std::vector<std::function<void()>>& ShutdownResets() {
    static auto* resets = new std::vector<std::function<void()>>;
    return *resets;
}

// Calls fn on every system registered when the pass began.
template <class F>
void EachSystem(F&& fn) {
    const auto systems = E().systems;
    for (EngineSystem* s : *systems) fn(s);
}

void Collect(Node* n, std::vector<Handle<Component>>& out) {
    // An inactive node hides its whole subtree. A node's components come before those of its
    // children, which sets the order of the hook passes.
    if (!n->activeSelf() || n->IsDestroyed()) return;
    for (auto& c : n->components())
        if (c->enabled() && !c->destroyPending) out.push_back(c->handle());
    for (size_t i = 0; i < n->childCount(); ++i) Collect(n->GetChild(i), out);
}

// Every active, enabled component in tree order, as of `version` of the hierarchy. While the
// hierarchy's counter still reads `version`, every entry is alive and would still be collected.
struct Snapshot {
    uint64_t version = 0;
    std::vector<Handle<Component>> list;
};

// The frame's snapshot, rebuilt only when the hierarchy changed since the last one. Callers keep
// the shared pointer while they iterate: a hook that changes the hierarchy makes the next call
// build a new list and leaves theirs intact.
std::shared_ptr<const Snapshot> ActiveComponents() {
    std::shared_ptr<Snapshot>* cache = &E().active;
    const uint64_t now = detail::HierarchyVersion();
    if (*cache && (*cache)->version == now) return *cache;
    auto fresh = std::make_shared<Snapshot>();
    if (*cache) fresh->list.reserve((*cache)->list.size());
    for (Node* r : SceneManager::Roots()) Collect(r, fresh->list);
    fresh->version = detail::HierarchyVersion();
    *cache = fresh;
    return fresh;
}

// The component at `h` if it should still run: unchanged hierarchy means yes without asking.
Component* StillRunning(const Snapshot& snap, const Handle<Component>& h) {
    // Holds only while whatever changes activity or lifetime calls BumpHierarchy, as SetEnabled
    // and the component destructor do; a change that left it out would give a stale pointer here.
    if (detail::HierarchyVersion() == snap.version) return h.raw();
    Component* c = h.get();
    return c && c->isActiveAndEnabled() ? c : nullptr;
}

void CallEach(void (Component::*hook)()) {
    const auto snap = ActiveComponents();
    for (auto& h : snap->list)
        if (Component* c = StillRunning(*snap, h)) (c->*hook)();
}

void RunStartsAndUpdates() {
    // Two loops over one list, so the Starts of the listed components precede the first Update. A
    // component created during the loops waits until a later frame, and one that was switched off
    // when its Start was due fails the startDone test and gets no Update yet.
    const auto snap = ActiveComponents();
    for (auto& h : snap->list)
        if (Component* c = StillRunning(*snap, h); c && !c->startDone) {
            c->startDone = true;
            c->Start();
        }
    for (auto& h : snap->list)
        if (Component* c = StillRunning(*snap, h); c && c->startDone) c->Update();
}

// The modules above core, in start order (Engine::SetModules). For the whole process: they are
// how the engine is built, not part of one run.
std::vector<EngineModule>& Modules() {
    static std::vector<EngineModule> modules;
    return modules;
}

SDL_Window* ModuleWindow() {
    for (const auto& m : Modules())
        if (m.window)
            if (SDL_Window* w = m.window()) return w;
    return nullptr;
}

bool HostPacesFrames() {
    for (const auto& m : Modules())
        if (m.hostPacesFrames && m.hostPacesFrames()) return true;
    return false;
}

// Window coordinates of an SDL mouse event to view pixels: with high-DPI the window's points
// and the drawable's pixels differ, and the view may be a centred part of the window.
Vec2 MouseToView(int x, int y) {
    float sx = 1, sy = 1;
    if (SDL_Window* w = ModuleWindow()) {
        int pw = 0, ph = 0;
        SDL_GetWindowSize(w, &pw, &ph);
        if (pw > 0 && ph > 0) {
            sx = float(Screen::windowWidth()) / float(pw);
            sy = float(Screen::windowHeight()) / float(ph);
        }
    }
    return Screen::WindowToView({float(x) * sx, float(y) * sy});
}

// Finger positions are fractions of the window.
Vec2 FingerToView(float x, float y) {
    return Screen::WindowToView({x * float(Screen::windowWidth()), y * float(Screen::windowHeight())});
}

// The modules hear every window event first (the platform: minimised, hidden and unfocused make
// the app away; the renderer: a new size); then the components hear of the focus.
void OnWindowEvent(Uint8 event) {
    for (const auto& m : Modules())
        if (m.windowEvent) m.windowEvent(event);
    if (event == SDL_WINDOWEVENT_FOCUS_GAINED) Engine::NotifyFocus(true);
    if (event == SDL_WINDOWEVENT_FOCUS_LOST) Engine::NotifyFocus(false);
}

void PollEvents() {
    if (!E().sdl) return;
    FingerState& finger = E().finger;  // only the first finger drives the pointer
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                E().quit = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID) {
                    Vec2 p = MouseToView(ev.button.x, ev.button.y);
                    if (ev.type == SDL_MOUSEBUTTONDOWN)
                        Input::OnOsPointerDown(p);
                    else
                        Input::OnOsPointerUp(p);
                }
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which != SDL_TOUCH_MOUSEID)
                    Input::OnOsPointerMove(MouseToView(ev.motion.x, ev.motion.y));
                break;
            case SDL_FINGERDOWN:
                if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID || finger.down) break;
                finger = {true, ev.tfinger.fingerId};
                Input::OnOsPointerDown(FingerToView(ev.tfinger.x, ev.tfinger.y));
                break;
            case SDL_FINGERMOTION:
                if (finger.down && ev.tfinger.fingerId == finger.id)
                    Input::OnOsPointerMove(FingerToView(ev.tfinger.x, ev.tfinger.y));
                break;
            case SDL_FINGERUP:
                if (finger.down && ev.tfinger.fingerId == finger.id) {
                    finger.down = false;
                    Input::OnOsPointerUp(FingerToView(ev.tfinger.x, ev.tfinger.y));
                }
                break;
            case SDL_KEYDOWN:
                if (!ev.key.repeat) Input::OnOsKey(SDL_GetKeyName(ev.key.keysym.sym));
                break;
            case SDL_WINDOWEVENT:
                OnWindowEvent(ev.window.event);
                break;
            default:
                break;
        }
    }
}

// Every engine module registers the component types templates may name.
void RegisterAllEngineComponents() {
    for (const auto& m : Modules())
        if (m.registerTypes) m.registerTypes();
}

bool InitCommon(const EngineOptions& o) {
    auto& e = E();
    e.options = o;
    Application::SetHeadless(o.headless);
    Screen::SetMaxAspect(o.maxViewAspect);
    Screen::SetMinAspect(o.minViewAspect);
    Screen::SetSize(o.width, o.height);
    if (!o.resourcesDir.empty()) Resources::SetRoot(o.resourcesDir);
    if (!o.dataDir.empty()) Prefs::SetDataDir(o.dataDir);
    uint32_t seed = o.seed;
    if (!o.fixedSeed && seed == 0)
        seed = uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
    Random::Seed(seed);
    SceneManager::SetBuildScenes(o.scenes);
    e.initialized = true;
    return true;
}
}  // namespace

namespace detail {
bool inFrame() {
    return E().inFrame;
}
void SetInFrame(bool f) {
    E().inFrame = f;
}

void ScheduleDestroy(Node* n) {
    // Inside a frame the node is queued, because a pass or one of the node's own hooks may be
    // further up the stack; outside one it goes at once.
    if (!E().initialized || !E().inFrame) {
        DestroyNow(n);
        return;
    }
    E().destroyNodes.push_back(n->handle());
}

void ScheduleDestroy(Component* c) {
    E().destroyComponents.push_back(c->handle());
}

void RunOnDestroy(Node* n) {
    // Children first, so a parent's OnDestroy runs after those of its subtree.
    for (size_t i = 0; i < n->childCount(); ++i) RunOnDestroy(n->GetChild(i));
    std::vector<Handle<Component>> comps;
    for (auto& c : n->components()) comps.push_back(c->handle());
    for (auto& h : comps)
        if (Component* c = h.get()) {
            StopAllRoutines(c);
            if (c->awakeDone) c->OnDestroy();
        }
}

void DestroyNow(Node* n) {
    if (!n) return;
    Handle<Node> h = n->handle();
    n->MarkDestroyPending();
    if (n->activeInHierarchy()) n->RunDisable();
    // Hooks run by RunDisable and RunOnDestroy can destroy this node themselves, so h is tested
    // after each before n is used again.
    if (!h) return;
    RunOnDestroy(n);
    if (!h) return;
    if (Node* p = n->parent()) {
        auto& sib = p->childrenStorage();
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == n; });
        if (it != sib.end()) {
            // Moved out before the erase, so the subtree's destructors run when doomed leaves
            // scope, with the sibling list already consistent.
            auto doomed = std::move(*it);
            sib.erase(it);
            BumpHierarchy();
        }
    } else {
        auto doomed = SceneManager::DetachRoot(n);
    }
}

void FlushDestroys() {
    auto& e = E();
    // Hooks called here may queue more, so this repeats until both lists are empty. Each batch is
    // moved out first, since a push_back would otherwise disturb the loop over it.
    while (!e.destroyComponents.empty() || !e.destroyNodes.empty()) {
        auto comps = std::move(e.destroyComponents);
        e.destroyComponents.clear();
        for (auto& h : comps) {
            Component* c = h.get();
            if (!c) continue;
            Node* n = c->node();
            if (c->enableDone) {
                c->enableDone = false;
                c->OnDisable();
            }
            if (!h) continue;
            StopAllRoutines(c);
            if (c->awakeDone) c->OnDestroy();
            if (!h || !n) continue;
            auto& list = const_cast<std::vector<std::unique_ptr<Component>>&>(n->components());
            auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
            if (it != list.end()) {
                // No BumpHierarchy is needed here: the component's destructor does it.
                auto doomed = std::move(*it);
                list.erase(it);
            }
        }
        auto nodes = std::move(e.destroyNodes);
        e.destroyNodes.clear();
        for (auto& h : nodes)
            if (Node* n = h.get()) DestroyNow(n);
    }
}
}  // namespace detail

bool Engine::Init(const EngineOptions& o) {
    Shutdown();  // a run still going ends first: each Init starts from nothing
    if (o.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        Log::Error(std::string("engine: SDL_Init failed: ") + SDL_GetError());
        return false;
    }
    E().sdl = true;
    InitCommon(o);
    RegisterAllEngineComponents();
    for (const auto& m : Modules())
        if (m.start && !m.start(o)) {
            Log::Error(std::string("engine: the ") + m.name + " could not start");
            return false;
        }
    if (!o.firstScene.empty()) SceneManager::LoadSceneNow(o.firstScene);
    return true;
}

void Engine::InitForTests(const EngineOptions& o) {
    Shutdown();
    EngineOptions opts = o;
    opts.headless = true;
    if (opts.dataDir.empty()) {
        auto dir = std::filesystem::temp_directory_path() /
                   ("fizz-test-" + std::to_string(::getpid()) + "-" + std::to_string(SDL_GetTicks()));
        std::filesystem::create_directories(dir);
        opts.dataDir = dir;
    }
    InitCommon(opts);
    RegisterAllEngineComponents();
}

void Engine::Shutdown() {
    auto& e = E();
    if (!e.initialized) return;
    SceneManager::DestroyAll();
    EachSystem([&](EngineSystem* s) { s->OnShutdown(); });
    e.systems = std::make_shared<std::vector<EngineSystem*>>();
    e.hooks = std::make_shared<std::map<int, std::function<void()>>>();
    e.capture = {};
    for (auto m = Modules().rbegin(); m != Modules().rend(); ++m)
        if (m->stop) m->stop();
    if (e.sdl) SDL_Quit();
    // Every run's state goes, this loop's own among them. By index and by copy: a reset may be
    // the first use of another service, which registers its own.
    auto& resets = ShutdownResets();
    for (size_t i = 0; i < resets.size(); ++i) {
        const auto reset = resets[i];
        reset();
    }
}

void Engine::SetModules(std::vector<EngineModule> modules) {
    Modules() = std::move(modules);
}

void Engine::AddShutdownReset(std::function<void()> reset) {
    ShutdownResets().push_back(std::move(reset));
}

bool Engine::initialized() {
    return E().initialized;
}
const EngineOptions& Engine::options() {
    return E().options;
}

bool Engine::RunFrame() {
    auto& e = E();
    if (e.quit) return false;
    // --- clock ---
    float dt = 1.0f / 60.0f;
    const bool fixedStep = e.options.headless || e.options.fixedStep;
    if (!fixedStep) {
        auto now = std::chrono::steady_clock::now();
        if (!e.firstFrame) {
            int fps = std::max(1, Application::targetFrameRate());
            auto target = std::chrono::duration<double>(1.0 / fps);
            auto elapsed = now - e.lastFrame;
            if (elapsed < target && !HostPacesFrames()) {
                std::this_thread::sleep_for(target - elapsed);
                now = std::chrono::steady_clock::now();
            }
            dt = std::min(0.1f, float(std::chrono::duration<double>(now - e.lastFrame).count()));
        }
        e.lastFrame = now;
    }
    e.firstFrame = false;
    Time::Advance(dt);
    detail::SetInFrame(true);

    // --- input ---
    PollEvents();
    Input::BeginFrame();
    EachSystem([&](EngineSystem* s) { s->OnFrameBegin(); });

    // --- behaviour ---
    RunStartsAndUpdates();
    detail::RunRoutines(detail::RoutinePhase::Normal);
    CallEach(&Component::LateUpdate);

    // --- physics ---
    // Headless frames are exactly 1/60 s: count in whole 1/300 s so the 0.02 s steps fall on the
    // same frames however long a run lasts (a float accumulator drifts after millions of frames).
    int steps = 0;
    if (fixedStep) {
        e.fixedTicks += 5;
        steps = e.fixedTicks / 6;
        e.fixedTicks %= 6;
    } else {
        e.fixedAccumulator += dt;
        while (e.fixedAccumulator >= Time::fixedDeltaTime - 1e-6) {
            e.fixedAccumulator -= Time::fixedDeltaTime;
            ++steps;
        }
    }
    for (int i = 0; i < steps; ++i) {
        CallEach(&Component::FixedUpdate);
        EachSystem([&](EngineSystem* s) { s->OnFixedStep(Time::fixedDeltaTime); });
    }

    // --- end of frame, render ---
    detail::RunRoutines(detail::RoutinePhase::EndOfFrame);
    EachSystem([&](EngineSystem* s) { s->OnRender(); });
    const auto hooks = e.hooks;
    for (auto& [id, fn] : *hooks)
        if (e.hooks->count(id)) fn();

    // --- clean-up ---
    detail::FlushDestroys();
    detail::SetInFrame(false);
    SceneManager::PerformPendingLoad();
    EachSystem([&](EngineSystem* s) { s->OnFrameEnd(); });
    return !e.quit;
}

void Engine::Run(long long maxFrames) {
    // Zero or a negative count means run until Quit.
    for (long long i = 0; maxFrames <= 0 || i < maxFrames; ++i)
        if (!RunFrame()) break;
}

void Engine::RunSeconds(float seconds) {
    // Rounds to whole frames of 1/60 s: 0.5 gives 30. At least one is run, since Run takes 0 as
    // endless.
    long long frames = (long long)(seconds * 60.0f + 0.5f);
    Run(std::max(1LL, frames));
}

void Engine::Quit() {
    E().quit = true;
}
bool Engine::quitRequested() {
    return E().quit;
}

void Engine::AddSystem(EngineSystem* s) {
    auto& v = E().systems;
    // Adding a system twice has no effect, so it is called once per pass. The pointer is borrowed,
    // and the caller keeps it alive until RemoveSystem or Shutdown.
    if (std::find(v->begin(), v->end(), s) != v->end()) return;
    auto next = std::make_shared<std::vector<EngineSystem*>>(*v);
    next->push_back(s);
    v = std::move(next);
}

void Engine::RemoveSystem(EngineSystem* s) {
    auto& v = E().systems;
    auto next = std::make_shared<std::vector<EngineSystem*>>(*v);
    next->erase(std::remove(next->begin(), next->end(), s), next->end());
    v = std::move(next);
}

int Engine::AddFrameHook(std::function<void()> fn) {
    int id = E().nextHook++;
    auto next = std::make_shared<std::map<int, std::function<void()>>>(*E().hooks);
    (*next)[id] = std::move(fn);
    E().hooks = std::move(next);
    return id;
}

void Engine::RemoveFrameHook(int id) {
    if (!E().hooks->count(id)) return;
    auto next = std::make_shared<std::map<int, std::function<void()>>>(*E().hooks);
    next->erase(id);
    E().hooks = std::move(next);
}

bool Engine::CaptureScreenshot(const std::filesystem::path& file) {
    if (!E().capture) {
        Log::Error("engine: no renderer to capture " + file.string());
        return false;
    }
    return E().capture(file);
}

void Engine::SetCaptureHandler(std::function<bool(const std::filesystem::path&)> fn) {
    E().capture = std::move(fn);
}

namespace {
void ForAllComponents(const std::function<void(Component*)>& fn) {
    // Raw pointers are turned into handles before the first callback, since a callback may destroy
    // components further down the list.
    std::vector<Component*> raw;
    for (Node* r : SceneManager::Roots()) r->GetComponentsInChildren<Component>(raw);
    std::vector<Handle<Component>> all;
    for (Component* c : raw) all.push_back(c->handle());
    for (auto& h : all)
        if (Component* c = h.get()) fn(c);
}
}  // namespace

void Engine::NotifyPause(bool paused) {
    ForAllComponents([&](Component* c) { c->OnApplicationPause(paused); });
}

void Engine::NotifyFocus(bool focused) {
    ForAllComponents([&](Component* c) { c->OnApplicationFocus(focused); });
}

void Engine::NotifySceneUnload() {
    EachSystem([&](EngineSystem* s) { s->OnSceneUnload(); });
}

}  // namespace eng
