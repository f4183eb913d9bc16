/*
 * Drives the engine core through its public calls and checks what can be seen afterwards:
 * routines, node lifetime and activity, scenes, templates, layout, transforms, preferences, random
 * numbers and timers. The tests share one fixture, which points the engine at temporary folders,
 * captures the log and registers a component that journals its lifecycle calls. Time moves only
 * when a test runs frames, at 1/60 s each, so results are stated as exact frame counts. Much of
 * the engine is reached through static calls, so the fixture sets that state up before a test and
 * clears its own hooks after it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "support/temp_dir.h"

using namespace eng;

namespace {

// Records its lifecycle calls into a shared journal.
struct Probe : Component {
    // One journal for all probes, including those the engine creates from JSON, so the order of
    // calls across components can be compared. Null means nothing is recorded. The fixture owns
    // the vector.
    static inline std::vector<std::string>* journal = nullptr;
    std::string tag = "p";
    // Entries read "tag:call", such as "t:Awake". As the tag comes from Load, an entry also shows
    // whether Load ran before that call.
    void Note(const std::string& what) {
        if (journal) journal->push_back(tag + ":" + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    // A missing "tag" key keeps the present tag. Together with Save this is what carries a changed
    // tag over to a clone.
    void Load(const Json& p) override { tag = p.value("tag", tag); }
    void Save(Json& p) const override { p["tag"] = tag; }
};

// Owns the folders, the log and the journal that static engine state points into while a test
// runs. That is why TearDown has to detach them before the members are destroyed.
class CoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        // Capturing starts before the engine does, so messages from its start-up land in the log
        // as well.
        Log::Capture(&log);
        EngineOptions o;
        o.resourcesDir = res.path();
        o.dataDir = data.path();
        Engine::InitForTests(o);
        // Scene and template files name components by this string; without the registration
        // {"type":"Probe"} would have no type to refer to.
        ComponentRegistry::Register<Probe>("Probe");
        Probe::journal = &journal;
    }
    void TearDown() override {
        // Nodes go first, while the journal is still attached: their OnDisable and OnDestroy calls
        // write to it. After that the static pointers are cleared, because both vectors end with
        // the fixture.
        SceneManager::DestroyAll();
        Probe::journal = nullptr;
        Log::StopCapture();
    }
    bool Logged(const std::string& part) const {
        for (auto& l : log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    testsupport::TempDir res, data;
    std::vector<std::string> log, journal;
};

// Counts its own steps: one before each wait and one after the last, so a finished run leaves
// waits + 1. With waits = 3 the count is 1 after the start and 4 after the third frame.
Routine CountFrames(int* steps, int waits) {
    for (int i = 0; i < waits; ++i) {
        ++*steps;
        co_await WaitForNextFrame();
    }
    ++*steps;
}

// Writes the engine time on the frame that resumes it. Until then *at keeps the caller's value, so
// a negative start value means "not yet resumed".
Routine WaitThenMark(float seconds, double* at) {
    co_await WaitForSeconds(seconds);
    *at = Time::time();
}

}  // namespace

TEST_F(CoreTest, RoutineRunsFirstStepInsideStartAndThenOncePerFrame) {
    Node* n = Node::Create("host");
    auto* p = n->AddComponent<Probe>();
    int steps = 0;
    p->StartRoutine(CountFrames(&steps, 3));
    EXPECT_EQ(steps, 1) << "the first step runs inside StartRoutine";
    Engine::RunFrame();
    EXPECT_EQ(steps, 2);
    // Two of these five frames bring the count to 4; the other three show that a finished routine
    // is not stepped again.
    Engine::Run(5);
    EXPECT_EQ(steps, 4);
}

TEST_F(CoreTest, WaitForSecondsResumesOnTheFrameThatReachesTheTime) {
    Node* n = Node::Create("host");
    auto* p = n->AddComponent<Probe>();
    double at = -1;
    p->StartRoutine(WaitThenMark(0.1f, &at));
    // Five frames make about 0.083 s, just short of the wait; the sixth reaches 0.1 s.
    Engine::Run(5);
    EXPECT_LT(at, 0) << "0.1 s is six frames at 1/60";
    Engine::RunFrame();
    EXPECT_NEAR(at, 0.1, 1e-4);
}

TEST_F(CoreTest, RoutineStopsWithItsComponentAndOnDeactivation) {
    Node* n = Node::Create("host");
    auto* p = n->AddComponent<Probe>();
    int steps = 0;
    p->StartRoutine(CountFrames(&steps, 100));
    // Switching the node off ends the routine for good and does not pause it: the count stays at 1
    // here, and the first routine adds nothing after the node is switched on again.
    n->SetActive(false);
    Engine::Run(3);
    EXPECT_EQ(steps, 1);
    n->SetActive(true);
    // This start takes the count from 1 to 2 within StartRoutine itself, which already accounts
    // for the 2 expected at the end.
    p->StartRoutine(CountFrames(&steps, 100));
    Node::Destroy(n);
    Engine::Run(3);
    EXPECT_EQ(steps, 2) << "destroyed at the end of the frame, so it stepped once more in that frame";
}

TEST_F(CoreTest, NestedRoutineRunsToCompletionBeforeTheParentContinues) {
    Node* n = Node::Create("host");
    auto* p = n->AddComponent<Probe>();
    std::vector<int> order;
    int inner = 0;
    // A coroutine lambda keeps its captures in the lambda object, not in the coroutine. Both
    // lambdas must therefore be named locals that outlive their routines; a temporary would leave
    // the captures dangling after the first wait.
    auto quick = [&]() -> Routine {  // ends within its first step
        order.push_back(10);
        co_return;
    };
    auto outer = [&]() -> Routine {
        order.push_back(1);
        co_await quick();
        order.push_back(11);
        co_await CountFrames(&inner, 2);
        order.push_back(2);
    };
    p->StartRoutine(outer());
    // A nested routine that ends without waiting costs no frame, so 11 follows 10 inside
    // StartRoutine. The parent then stops at CountFrames, which needs two more frames.
    EXPECT_EQ(order, (std::vector<int>{1, 10, 11}));
    Engine::Run(3);
    EXPECT_EQ(inner, 3);
    EXPECT_EQ(order, (std::vector<int>{1, 10, 11, 2}));
}

TEST_F(CoreTest, DestroyIsDeferredToTheEndOfTheFrameAndHandlesExpire) {
    Node* n = Node::Create("doomed");
    n->AddComponent<Probe>();
    Node* child = Node::Create("child", n);
    Handle<Node> h = child->handle();
    // Drops the Awake and OnEnable entries made by AddComponent, so the journal holds just what
    // the frame adds.
    journal.clear();
    struct Killer : Component {
        Node* target;
        bool seenAlive = false;
        void Update() override {
            // The pointer dangles once this frame is over. The test runs a single frame, because a
            // second Update would use it again.
            Node::Destroy(target);
            seenAlive = target->name() == "doomed";  // still valid in this frame
        }
    };
    Node* k = Node::Create("killer");
    auto* killer = k->AddComponent<Killer>();
    killer->target = n;
    Engine::RunFrame();
    EXPECT_TRUE(killer->seenAlive);
    // The handle belongs to the child, so this also shows that destroying a node takes its
    // children with it.
    EXPECT_FALSE(h) << "gone after the frame";
    // The probe had not started yet. It still gets its Start in the frame that destroys it, and
    // OnDisable comes before OnDestroy.
    EXPECT_EQ(journal, (std::vector<std::string>{"p:Start", "p:OnDisable", "p:OnDestroy"}));
}

// The engine keeps each node's activeInHierarchy and the frame's list of running components
// until the hierarchy changes; every kind of change must reach the next question at once.
TEST_F(CoreTest, HierarchyChangesReachActivityAndTheFrameAtOnce) {
    struct Counter : Component {
        int updates = 0, lateUpdates = 0;
        std::function<void()> onUpdate;
        void Update() override {
            ++updates;
            if (onUpdate) onUpdate();
        }
        void LateUpdate() override { ++lateUpdates; }
    };
    // What activeInHierarchy means, asked the long way.
    auto walk = [](const Node* n) {
        for (; n; n = n->parent())
            if (!n->activeSelf()) return false;
        return true;
    };
    Node* root = Node::Create("root");
    Node* mid = Node::Create("mid", root);
    Node* leaf = Node::Create("leaf", mid);
    auto* c = leaf->AddComponent<Counter>();
    // Runs one frame and tells whether the counter was updated exactly once; two updates in a
    // frame would count as a failure too. It also compares the engine's answer with the long walk
    // after the frame.
    auto ranOneFrame = [&] {
        const int before = c->updates;
        Engine::RunFrame();
        EXPECT_EQ(leaf->activeInHierarchy(), walk(leaf));
        return c->updates - before == 1;
    };
    // Asking once and running a frame before the first change gives the engine a kept answer and a
    // kept list that the changes below must make stale.
    ASSERT_TRUE(leaf->activeInHierarchy());
    EXPECT_TRUE(ranOneFrame());

    // The steps build on each other, so their order matters: "moved under the switched-off node"
    // needs mid still off from the first step. "active" and "runs" differ only where the component
    // itself is off, since that leaves its node active.
    const struct {
        const char* change;
        std::function<void()> apply;
        bool active, runs;
    } steps[] = {
        {"an ancestor switched off", [&] { mid->SetActive(false); }, false, false},
        {"moved out from under it", [&] { leaf->SetParent(root); }, true, true},
        {"moved under the switched-off node", [&] { leaf->SetParent(mid); }, false, false},
        {"the ancestor switched on", [&] { mid->SetActive(true); }, true, true},
        {"the component switched off", [&] { c->SetEnabled(false); }, true, false},
        {"the component switched on", [&] { c->SetEnabled(true); }, true, true},
        {"made a root of its own", [&] { leaf->SetParent(nullptr); }, true, true},
        {"the root switched off", [&] { leaf->SetActive(false); }, false, false},
        {"the root switched on", [&] { leaf->SetActive(true); }, true, true},
    };
    for (const auto& step : steps) {
        step.apply();
        // Asked before any frame has run, so an engine that refreshed its answer only at the start
        // of a frame would fail here.
        EXPECT_EQ(leaf->activeInHierarchy(), step.active) << step.change;
        EXPECT_EQ(ranOneFrame(), step.runs) << step.change;
    }

    // Within a frame: a component switched off by an earlier one's Update does not run; one added
    // during Update gets its LateUpdate in that frame and starts in the next.
    Node* first = Node::Create("first");
    // Puts this node ahead of the other roots, so boss updates before c and can switch it off in
    // time.
    first->SetSiblingIndex(0);
    auto* boss = first->AddComponent<Counter>();
    Counter* added = nullptr;
    boss->onUpdate = [&] {
        c->SetEnabled(false);
        // The guard matters in the second frame, where this callback runs again and would
        // otherwise add another counter.
        if (!added) added = first->AddComponent<Counter>();
    };
    leaf->SetParent(nullptr);  // after "first" among the roots
    const int before = c->updates;
    Engine::RunFrame();
    EXPECT_EQ(c->updates, before) << "switched off earlier in the frame";
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->updates, 0);
    EXPECT_EQ(added->lateUpdates, 1);
    Engine::RunFrame();
    EXPECT_EQ(added->updates, 1);
}

TEST_F(CoreTest, SceneLoadKeepsPersistentNodesAndNotifies) {
    res.Write("Scenes/One.json", R"({"roots":[{"name":"A","components":[{"type":"Probe","tag":"a"}]}]})");
    res.Write("Scenes/Two.json", R"({"roots":[{"name":"B","children":[{"name":"C"}]}]})");
    ASSERT_TRUE(SceneManager::LoadSceneNow("One"));
    Node* keeper = Node::Create("Keeper");
    keeper->DontDestroyOnLoad();
    std::vector<std::string> loaded;
    // Added after "One" was loaded, so the list is expected to hold "Two" alone.
    SceneManager::AddSceneLoaded([&](const std::string& s, int) { loaded.push_back(s); });
    // The position in this list is the scene's index: LoadScene(1) below means "Two".
    SceneManager::SetBuildScenes({"One", "Two"});
    struct Loader : Component {
        void Update() override { SceneManager::LoadScene(1); }
    };
    // The loader sits on the node that survives, so it outlives the load it asks for. Each further
    // frame would ask for the load again, hence the single RunFrame.
    keeper->AddComponent<Loader>();
    Engine::RunFrame();
    EXPECT_EQ(loaded, std::vector<std::string>{"Two"});
    EXPECT_EQ(SceneManager::FindNode("A"), nullptr);
    EXPECT_NE(SceneManager::FindNode("B/C"), nullptr);
    EXPECT_EQ(SceneManager::FindNode("Keeper"), keeper);
    EXPECT_EQ(SceneManager::activeSceneIndex(), 1);
}

TEST_F(CoreTest, TemplateInstantiatesWithComponentsAndClonesThroughSerialisation) {
    res.Write("Prefab/Thing.json", R"({"name":"Thing","tag":"Ball","layer":"Ball","scale":[2,2,1],
        "rect":{"size":[100,50]},"position":[10,20,0],
        "components":[{"type":"Probe","tag":"t"}],
        "children":[{"name":"Label","active":false}]})");
    auto tpl = Resources::LoadTemplate("Prefab/Thing");
    ASSERT_TRUE(tpl);
    Node* root = Node::Create("Root");
    root->rect().sizeDelta = {1000, 1000};
    Node* t = Instantiate(tpl, root);
    ASSERT_NE(t, nullptr);
    // The tag is already "t" at Awake, so a component's properties are loaded before its first
    // lifecycle call.
    EXPECT_EQ(journal, (std::vector<std::string>{"t:Awake", "t:OnEnable"}));
    EXPECT_EQ(t->tag(), "Ball");
    EXPECT_EQ(Layers::IndexToName(t->layer()), "Ball");
    EXPECT_EQ(t->localPosition(), Vec3(10, 20, 0));
    EXPECT_EQ(t->rectSize(), Vec2(100, 50));
    ASSERT_NE(t->Find("Label"), nullptr);
    EXPECT_FALSE(t->Find("Label")->activeSelf());

    // Changes the live component and not the template. The clone can only show "changed" if it is
    // made from the node's present state.
    t->GetComponent<Probe>()->tag = "changed";
    Node* c = t->Clone(root);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetComponent<Probe>()->tag, "changed");
    EXPECT_EQ(c->localScale(), Vec3(2, 2, 1));
    EXPECT_EQ(c->localPosition(), Vec3(10, 20, 0));
    EXPECT_EQ(root->childCount(), 2u);
}

TEST_F(CoreTest, MalformedTemplatesAreReportedWithTheirPathAndCreateNothing) {
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"{not json", "not valid JSON"},
        {R"({"name":"X","components":[{"tipe":"Image"}]})", "needs a \"type\" string"},
        {R"({"name":"X","children":[{"name":"Y","position":"here"}]})", "root/Y: \"position\""},
    };
    int i = 0;
    for (auto& c : cases) {
        // Every case has its own path and starts with an empty log, so a matching message can only
        // come from its own load.
        std::string path = "Prefab/Bad" + std::to_string(i++);
        res.Write(path + ".json", c.text);
        log.clear();
        EXPECT_EQ(Resources::LoadTemplate(path), nullptr) << c.text;
        EXPECT_TRUE(Logged(path)) << "names the file";
        EXPECT_TRUE(Logged(c.expect)) << c.expect;
    }
    EXPECT_EQ(Resources::LoadTemplate("Prefab/Missing"), nullptr);
    EXPECT_TRUE(Logged("Prefab/Missing"));
}

TEST_F(CoreTest, RectLayoutFollowsAnchorsAndPivot) {
    Node* canvas = Node::Create("Canvas");
    canvas->rect().sizeDelta = {1080, 1920};
    Node* top = Node::Create("Top", canvas);
    top->SetAnchors({0, 1}, {1, 1});
    top->SetPivot({0.5f, 1});
    // Offsets are measured from the anchors. With both anchors on the top edge the height is 0 -
    // (-300) = 300, and the width is the canvas's 1080 plus 0.
    top->SetOffsets({0, -300}, {0, 0});
    EXPECT_EQ(top->rectSize(), Vec2(1080, 300));
    // Local positions count from the parent's pivot, here the centre of the canvas, so its top
    // edge is at 1920 / 2 = 960.
    EXPECT_EQ(top->localPosition(), Vec3(0, 960, 0)) << "pivot at the middle of the top edge";
    Node* full = Node::Create("Full", canvas);
    full->Stretch();
    EXPECT_EQ(full->rectSize(), Vec2(1080, 1920));
    full->SetLocalPosition({1080, 0, 0});
    EXPECT_EQ(full->anchoredPosition(), Vec2(1080, 0));
    // The size is written straight into the rect, with no setter called. The child must still
    // move, to 2400 / 2 = 1200.
    canvas->rect().sizeDelta = {1080, 2400};
    EXPECT_EQ(top->localPosition(), Vec3(0, 1200, 0)) << "top-anchored nodes follow a taller canvas";
}

TEST_F(CoreTest, WorldTransformComposesScaleAndParents) {
    Node* container = Node::Create("Container");
    container->SetLocalScale({0.01f, 0.01f, 1});
    Node* ball = Node::Create("Ball", container);
    ball->SetLocalPosition({388, 200, 0});
    // 388 * 0.01 = 3.88. The way back, after SetPosition, divides: 1 / 0.01 = 100.
    EXPECT_NEAR(ball->position().x, 3.88f, 1e-5);
    EXPECT_NEAR(ball->position().y, 2.0f, 1e-5);
    ball->SetPosition({1, 1, 0});
    EXPECT_NEAR(ball->localPosition().x, 100, 1e-3);
    Node* other = Node::Create("Other");
    // With true the node keeps its place in the world. The new parent has no scale of its own, so
    // the 0.01 has to move into the ball's local scale.
    ball->SetParent(other, true);
    EXPECT_NEAR(ball->position().x, 1, 1e-5);
    EXPECT_NEAR(ball->lossyScale().x, 0.01f, 1e-6);
}

TEST_F(CoreTest, PreferencesRoundTripAndWriteAtomically) {
    Prefs::SetString("curUser", R"({"id":1})");
    Prefs::SetInt("music", 1);
    Prefs::SetFloat("volume", 0.5f);
    ASSERT_TRUE(Prefs::Save());
    EXPECT_FALSE(std::filesystem::exists(Prefs::FilePath().string() + ".tmp"));
    // Reads the file again, so the values below come from disk and not from memory.
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetString("curUser"), R"({"id":1})");
    EXPECT_EQ(Prefs::GetInt("music"), 1);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("volume"), 0.5f);
    EXPECT_EQ(Prefs::GetInt("missing", 7), 7);

    // The temporary stream closes at the end of this statement, so the broken text is on disk
    // before Reload reads it.
    std::ofstream(Prefs::FilePath()) << "{ broken";
    Prefs::Reload();
    // A file that cannot be parsed leaves an empty store: the values held before the reload are
    // not kept.
    EXPECT_FALSE(Prefs::HasKey("music"));
    EXPECT_TRUE(Logged("unreadable"));
    EXPECT_TRUE(std::filesystem::exists(Prefs::BackupDir()));
}

TEST_F(CoreTest, RandomRangesRespectTheirBounds) {
    Random::Seed(7);
    bool sawMax = false;
    for (int i = 0; i < 2000; ++i) {
        int r = Random::Range(1, 4);
        // For whole numbers the upper bound is left out, so 3 is the largest result; for floats
        // both ends are allowed.
        EXPECT_TRUE(r >= 1 && r < 4);
        float f = Random::Range(0.0f, 1.0f);
        EXPECT_TRUE(f >= 0 && f <= 1);
        sawMax |= r == 3;
    }
    EXPECT_TRUE(sawMax);
    // An empty range gives back its lower bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::Seed(7);
    int a = Random::Range(0, 1000);
    Random::Seed(7);
    EXPECT_EQ(Random::Range(0, 1000), a) << "the same seed gives the same sequence";
}

// A seed draws these very numbers on every platform and standard library (a browser's libc++
// included), so a seeded level plays the same in the browser as natively.
TEST_F(CoreTest, ASeedDrawsTheSameNumbersEverywhere) {
    Random::Seed(7);
    std::vector<int> small, wide;
    for (int i = 0; i < 4; ++i) small.push_back(Random::Range(0, 1000));
    // This range spans 4294967295 values, more than an int can hold, so the width must not be
    // computed as an int.
    for (int i = 0; i < 3; ++i) wide.push_back(Random::Range(INT32_MIN, INT32_MAX));
    EXPECT_EQ(small, (std::vector<int>{76, 227, 779, 318}));
    EXPECT_EQ(wide, (std::vector<int>{-264530366, 2053951698, 959775638}));
    // Hexadecimal literals state a float exactly, so these compare without a tolerance. The draws
    // form one sequence from the seed: adding, dropping or moving a call above changes every
    // number after it.
    EXPECT_EQ(Random::Range(-2.0f, 3.0f), 0x1.1c984p-2f);
    EXPECT_EQ(Random::Range(-2.0f, 3.0f), 0x1.71e9ccp+1f);
    EXPECT_EQ(Random::Range(-2.0f, 3.0f), -0x1.d6f988p-2f);
}

TEST_F(CoreTest, InvokeRepeatingTicksWithoutDrift) {
    Node* n = Node::Create("host");
    auto* p = n->AddComponent<Probe>();
    int ticks = 0;
    p->InvokeRepeating([&] { ++ticks; }, 0, 0.1f);
    Engine::RunFrame();
    EXPECT_EQ(ticks, 1) << "no initial delay: the first call comes with the next frame";
    Engine::RunSeconds(1.0f);
    // One call so far plus ten in the next 60 frames. If every call came a frame late and the
    // delay were added up, the calls would be seven frames apart and the total would be 9.
    EXPECT_EQ(ticks, 11);
    p->CancelInvoke();
    Engine::RunSeconds(1.0f);
    EXPECT_EQ(ticks, 11);
}
