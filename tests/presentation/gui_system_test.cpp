/*
 * Calls GuiSystem directly inside a headless engine and checks the outcome through screen nodes,
 * canvas sorting orders, the open list and the journal in which probe screens record their hooks.
 * Tests register templates, open or close screens by name, and run a counted number of frames
 * where motions, delayed updates or node destruction need time. The journal is shared static
 * state: the base fixture empties it at set-up, and TakeJournal drains it, so a later check sees
 * just what came since. Further groups time the scene mask in frames and the tips in timer ticks,
 * and follow a position from canvas to world.
 */
#include "presentation/gui_system.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "framework/timer_system.h"
#include "pres_support.h"

namespace {

using namespace pres_test;

class GuiSystemTest : public PresentationTest {
  protected:
    // The base set-up has to come first: it starts the engine, and GuiSystem::Init then creates
    // its camera, canvas and event nodes inside it.
    void SetUp() override {
        PresentationTest::SetUp();
        GuiSystem::Init();
    }
    static eng::Node* ScreenNode(const std::string& name) {
        CCGui* gui = GuiSystem::FindUiByName(name);
        return gui ? gui->node() : nullptr;
    }
    // Yields -1 when the screen has no node, no canvas of its own, or a canvas that does not
    // override sorting, so a matching order also proves that the override is on.
    static int Order(const std::string& name) {
        eng::Node* n = ScreenNode(name);
        auto* c = n ? n->GetComponent<eng::Canvas>() : nullptr;
        return c && c->overrideSorting ? c->sortingOrder : -1;
    }
    using Names = std::vector<std::string>;
};

TEST_F(GuiSystemTest, SetUpBuildsCameraCanvasAndLayerRoots) {
    eng::Camera* cam = GuiSystem::GetGuiCamera();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->node()->name(), "UICamera");
    EXPECT_EQ(cam->clearFlags, eng::CameraClear::DepthOnly);
    EXPECT_EQ(cam->cullingMask, eng::Layers::Mask({"UI"}));
    EXPECT_TRUE(cam->orthographic);
    // Half of the 1920 units of the reference height, since an orthographic size counts from the
    // centre of the view to its edge.
    EXPECT_EQ(cam->orthographicSize, 960);
    EXPECT_EQ(cam->depth, 1);

    eng::Canvas* canvas = GuiSystem::GetGuiCanvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->node()->name(), "Canvas");
    EXPECT_EQ(canvas->renderMode, eng::CanvasMode::ScreenSpaceCamera);
    EXPECT_EQ(canvas->ResolveCamera(), cam);
    EXPECT_EQ(canvas->referenceResolution, (eng::Vec2{1080, 1920}));
    EXPECT_NE(canvas->node()->GetComponent<CCGUIRaycaster>(), nullptr);
    EXPECT_NE(canvas->node()->GetComponent<GuiSystemHelper>(), nullptr);
    EXPECT_EQ(GuiSystem::GetScreenSize(), (eng::Vec2{1080, 1920}));  // 540 x 960 pixels at scale 0.5

    eng::Node* events = eng::SceneManager::FindNode("EventSystem");
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->GetComponent<eng::EventSystem>()->dragThreshold, 5);
    // Persistent nodes outlive a scene load, which the masked scene switch further down depends
    // on.
    for (eng::Node* n : {cam->node(), canvas->node(), events}) EXPECT_TRUE(n->persistent()) << n->name();

    const char* names[] = {"GUI", "TIP", "MASK"};
    ASSERT_EQ(canvas->node()->childCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        eng::Node* root = canvas->node()->GetChild(i);
        EXPECT_EQ(root->name(), names[i]);
        EXPECT_EQ(root->layer(), eng::Layers::NameToIndex("UI"));
        EXPECT_EQ(root->rectSize(), (eng::Vec2{1080, 1920})) << names[i];
    }
}

// The ratio of height to width decides, with 2 itself included: 2159 / 1080 is just under 2 and
// gives 0, 2160 / 1080 is exactly 2 and gives 1, and 1600 / 720, about 2.2, gives 1 as well.
TEST_F(GuiSystemTest, CanvasMatchesHeightOnScreensAtLeastTwiceAsTallAsWide) {
    struct Case {
        int w, h;
        float match;
    };
    for (Case c : {Case{1080, 1920, 0}, Case{1080, 2159, 0}, Case{1080, 2160, 1}, Case{720, 1600, 1}})
        EXPECT_EQ(GuiSystem::MatchFor(c.w, c.h), c.match) << c.w << "x" << c.h;
}

// A screen's order is twice the number of open screens at the moment it opens, itself included.
// Removing S1 leaves one screen, so S3 opens as the second and gets 2 x 2 = 4, equal to S2's;
// closing a screen does not lower the orders of the others.
TEST_F(GuiSystemTest, SortingOrdersFollowTheOpenListAndAreNotRenumbered) {
    for (const char* n : {"S1UI", "S2UI", "S3UI", "S4UI"}) RegisterScreen(n);
    GuiSystem::Add("S1UI");
    GuiSystem::Add("S2UI");
    EXPECT_EQ(Order("S1UI"), 2);
    EXPECT_EQ(Order("S2UI"), 4);
    GuiSystem::Remove("S1UI");
    GuiSystem::Add("S3UI");
    EXPECT_EQ(Order("S3UI"), 4);  // like S2, which keeps its own
    EXPECT_EQ(Order("S2UI"), 4);
    GuiSystem::Add("S4UI");
    EXPECT_EQ(Order("S4UI"), 6);  // the third open screen
    EXPECT_EQ(GuiSystem::activeUi(), (Names{"S2UI", "S3UI", "S4UI"}));
}

// The MASK type puts a base of 2000 under the usual 2 x open count, so a single open screen gets
// 2000 + 2 = 2002, just above the scene mask's own 2000.
TEST_F(GuiSystemTest, ALoneMaskScreenSortsAboveTheSceneMask) {
    RegisterScreen("TopUI", {{"guiType", "MASK"}});
    GuiSystem::Add("TopUI");
    EXPECT_EQ(Order("TopUI"), 2002);
}

TEST_F(GuiSystemTest, ReopeningAnOpenScreenReusesItsNodeAndKeepsItsPlace) {
    for (const char* n : {"AUI", "BUI", "CUI"}) RegisterScreen(n);
    int callbacks = 0;
    Callback cb([&](const Args&) { ++callbacks; });
    GuiSystem::Add("AUI", cb);
    GuiSystem::Add("BUI");
    GuiSystem::Add("CUI");
    eng::Node* a = ScreenNode("AUI");
    // Drops the hooks of the three openings, so that the next check holds the reopening alone.
    TakeJournal();

    CCGui* again = GuiSystem::Add("AUI", cb);
    EXPECT_EQ(again->node(), a);
    EXPECT_EQ(TakeJournal(), (Names{"AUI:reuse", "AUI:update"}));
    // List place and sorting order part ways here: AUI stays first in the list, which leaves CUI
    // as the last screen, although AUI's order is worked out anew from the open count.
    EXPECT_EQ(GuiSystem::activeUi(), (Names{"AUI", "BUI", "CUI"}));
    EXPECT_EQ(Order("AUI"), 6);  // 2 x the open count, the same as the top screen's
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(GuiSystem::FindLastUi(), GuiSystem::FindUiByName("CUI"));
}

TEST_F(GuiSystemTest, OpeningRunsTheHooksInOrderBeforeTheCallback) {
    RegisterScreen("NoneUI");
    RegisterScreen("DownUI", {{"enterType", "SCALEDOWN"}});
    RegisterScreen("DelayUI", {{"allowDelayUpdate", true}});
    // The callback writes to the same journal as the hooks, so one list shows their relative
    // order, and the text it adds shows that the arguments given to Add reach it.
    Callback cb([](const Args& a) { Journal().push_back("callback:" + ArgString(a, 0)); });

    GuiSystem::Add("NoneUI", cb, {std::string("x")});
    EXPECT_EQ(TakeJournal(), (Names{"NoneUI:first", "NoneUI:update", "callback:x"}));

    // A scale motion towards a smaller value ends in its first step: shown at scale 1 at once.
    GuiSystem::Add("DownUI", cb, {std::string("y")});
    EXPECT_EQ(TakeJournal(), (Names{"DownUI:first", "DownUI:update", "callback:y"}));
    EXPECT_EQ(ScreenNode("DownUI")->localScale(), (eng::Vec3{1, 1, 1}));

    // With allowDelayUpdate the callback does not wait for the data update but follows the
    // first-use hook at once. The update must still be missing after 11 frames and must have come
    // after 13, so the test accepts either the 12th or the 13th frame.
    GuiSystem::Add("DelayUI", cb, {std::string("z")});
    EXPECT_EQ(TakeJournal(), (Names{"DelayUI:first", "callback:z"}));
    Frames(11);
    EXPECT_TRUE(TakeJournal().empty());
    Frames(2);
    EXPECT_EQ(TakeJournal(), (Names{"DelayUI:update"}));
}

TEST_F(GuiSystemTest, CloseTypesDecideWhatBecomesOfTheNode) {
    RegisterScreen("GoneUI");
    RegisterScreen("HiddenUI", {{"closeType", "HIDE"}});
    RegisterScreen("KeptUI", {{"closeType", "NEVER"}});
    for (const char* n : {"GoneUI", "HiddenUI", "KeptUI"}) GuiSystem::Add(n);
    // A handle is needed because closing destroys this node, and a raw pointer could not tell that
    // it is gone. The hidden node survives its closing, so its plain pointer can be compared after
    // the reopening.
    eng::Handle<eng::Node> gone = ScreenNode("GoneUI")->handle();
    eng::Node* hidden = ScreenNode("HiddenUI");
    TakeJournal();

    for (const char* n : {"GoneUI", "HiddenUI", "KeptUI"}) GuiSystem::Remove(n);
    Frames(1);
    EXPECT_EQ(TakeJournal(), (Names{"GoneUI:close", "GoneUI:release", "HiddenUI:close", "HiddenUI:recycle",
                                    "KeptUI:close"}));
    EXPECT_FALSE(gone);
    EXPECT_FALSE(hidden->activeSelf());
    // Closing under NEVER takes the screen off the open list but leaves its node active and still
    // findable by name.
    EXPECT_TRUE(ScreenNode("KeptUI")->activeSelf());
    EXPECT_TRUE(GuiSystem::activeUi().empty());

    // The two reopenings differ in their first hook: the hidden node is taken up again and reports
    // a reuse, while GoneUI needs a new node and reports a first use.
    GuiSystem::Add("HiddenUI");
    GuiSystem::Add("GoneUI");
    EXPECT_EQ(ScreenNode("HiddenUI"), hidden);
    EXPECT_TRUE(hidden->activeSelf());
    EXPECT_EQ(TakeJournal(), (Names{"HiddenUI:reuse", "HiddenUI:update", "GoneUI:first", "GoneUI:update"}));
}

TEST_F(GuiSystemTest, AScreenClosedAndReopenedInOneFrameIsANewOneThatStays) {
    RegisterScreen("FlipUI");
    GuiSystem::Add("FlipUI");
    TakeJournal();
    // Inside a frame a destroyed node lingers until the frame's end; it must not be picked up again.
    int hook = eng::Engine::AddFrameHook([] {
        GuiSystem::Remove("FlipUI");
        GuiSystem::Add("FlipUI");
    });
    // The hook runs inside this frame, so the close and the reopening both happen while the old
    // node still exists. The second frame runs without the hook and gives a late removal the
    // chance to hit the new node; the single child under the GUI root shows that the old one went
    // and the new one stayed.
    Frames(1);
    eng::Engine::RemoveFrameHook(hook);
    Frames(1);
    EXPECT_EQ(TakeJournal(), (Names{"FlipUI:close", "FlipUI:release", "FlipUI:first", "FlipUI:update"}));
    ASSERT_NE(ScreenNode("FlipUI"), nullptr);
    EXPECT_EQ(GuiSystem::GuiHelper()->childCount(), 1u);
    EXPECT_EQ(GuiSystem::activeUi(), (Names{"FlipUI"}));
}

TEST_F(GuiSystemTest, AScreenReopenedDuringItsExitMotionStaysOpen) {
    // HIDE keeps the node when the screen closes, so the reopening meets the same node while it is
    // still moving out.
    RegisterScreen("SlideUI", {{"closeType", "HIDE"}, {"enterType", "MOVELEFT"}, {"exitType", "MOVELEFT"}});
    GuiSystem::Add("SlideUI");
    Frames(12);
    GuiSystem::Remove("SlideUI");
    Frames(3);
    GuiSystem::Add("SlideUI");
    // The reopening comes 3 frames after the closing. These 30 frames leave time for a leftover
    // exit motion to end: if it still ran, it could deactivate the reopened node or leave it away
    // from the origin.
    Frames(30);
    eng::Node* n = ScreenNode("SlideUI");
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->activeSelf());
    EXPECT_EQ(n->localPosition(), (eng::Vec3{0, 0, 0}));
    EXPECT_EQ(GuiSystem::activeUi(), (Names{"SlideUI"}));
}

TEST_F(GuiSystemTest, ClearClosesNewestFirstWithoutMotions) {
    for (const char* n : {"OneUI", "TwoUI", "ThreeUI"}) RegisterScreen(n, {{"exitType", "MOVEDOWN"}});
    for (const char* n : {"OneUI", "TwoUI", "ThreeUI"}) GuiSystem::Add(n);
    TakeJournal();
    // An exit motion needs frames, and none runs between Clear and the check, so finding the
    // release hooks already in the journal proves that the MOVEDOWN motions were skipped.
    GuiSystem::Clear();
    EXPECT_EQ(TakeJournal(), (Names{"ThreeUI:close", "ThreeUI:release", "TwoUI:close", "TwoUI:release",
                                    "OneUI:close", "OneUI:release"}));
    EXPECT_TRUE(GuiSystem::activeUi().empty());
}

// Remove without a name acts on the top screen. It returns null when nothing is open, and also
// when the top screen lacks onBack, even though BaseUI below it has the setting. After a close it
// returns the screen that is now on top, here StuckUI.
TEST_F(GuiSystemTest, BackActionClosesOnlyATopScreenThatAllowsIt) {
    EXPECT_EQ(GuiSystem::Remove(), nullptr);
    RegisterScreen("BaseUI", {{"onBack", true}});
    RegisterScreen("StuckUI");
    RegisterScreen("BackUI", {{"onBack", true}});
    GuiSystem::Add("BaseUI");
    GuiSystem::Add("StuckUI");
    EXPECT_EQ(GuiSystem::Remove(), nullptr);
    EXPECT_EQ(GuiSystem::activeUi(), (Names{"BaseUI", "StuckUI"}));
    GuiSystem::Add("BackUI");
    EXPECT_EQ(GuiSystem::Remove(), GuiSystem::FindUiByName("StuckUI"));
    EXPECT_EQ(GuiSystem::activeUi(), (Names{"BaseUI", "StuckUI"}));
}

TEST_F(GuiSystemTest, AMissingTemplateIsLoggedAndChangesNothing) {
    RegisterScreen("HereUI");
    GuiSystem::Add("HereUI");
    size_t children = GuiSystem::GuiHelper()->childCount();
    // The capture starts once HereUI is open, so both lines come from the failed Add: the first
    // because the template was not preloaded, the second because loading it from the resources
    // failed too.
    LogCapture log;
    EXPECT_EQ(GuiSystem::Add("NowhereUI"), nullptr);
    auto lines = log.Matching("QIRV-ERROR");
    EXPECT_EQ(lines,
              (Names{ErrorLine("ui资源未加载，立即加载NowhereUI"), ErrorLine("加载资源失败:NowhereUI")}));
    EXPECT_EQ(GuiSystem::activeUi(), (Names{"HereUI"}));
    EXPECT_EQ(GuiSystem::GuiHelper()->childCount(), children);
    // Removing a name without a node only touches the open list.
    EXPECT_EQ(GuiSystem::Remove("NowhereUI"), GuiSystem::FindUiByName("HereUI"));
}

TEST_F(GuiSystemTest, AScreenNotPreloadedIsLoadedOnDemand) {
    // The template is written where the on-demand load looks under the resources root and is not
    // registered beforehand. The line about the missing preload is logged even though the load
    // then succeeds; the line about a failed load must not appear.
    testsupport::TempDir res;
    res.Write("GUI/LateUI.json", ScreenTemplate("LateUI", {{"closeType", "HIDE"}})->root.dump());
    eng::Resources::SetRoot(res.path());
    LogCapture log;
    CCGui* gui = GuiSystem::Add("LateUI");
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(log.Matching("QIRV-ERROR"), (Names{ErrorLine("ui资源未加载，立即加载LateUI")}));
    EXPECT_NE(AssetLib::FindGui("LateUI"), nullptr);  // registered for the next time
    EXPECT_EQ(gui->closeType, CloseType::HIDE);
    EXPECT_EQ(gui->node()->parent(), GuiSystem::GuiHelper());
    EXPECT_EQ(GuiSystem::activeUi(), (Names{"LateUI"}));
}

// ---------------------------------------------------------------- scene mask

class SceneMaskTest : public GuiSystemTest {
  protected:
    // Counts frames up to and including the one in which the callback fires. It returns -1 when
    // the callback has not come within the 600 frames that FramesUntil allows, so a lost callback
    // cannot pass for a duration.
    int FramesToCallback(bool in, MaskType type) {
        bool called = false;
        GuiSystem::StartMask(in, type, Callback([&](const Args&) { called = true; }));
        int n = FramesUntil([&] { return called; });
        return called ? n : -1;
    }
    static float Top(eng::Node* band) {  // the band's top edge relative to the canvas centre
        // The local position is that of the pivot, so the share of the height above the pivot is
        // added: nothing for a pivot y of 1, half the height for 0.5.
        return band->localPosition().y + band->rectSize().y * (1 - band->rect().pivot.y);
    }
};

TEST_F(SceneMaskTest, MaskInCoversTheCanvasIn61StepsAndMaskOutUncoversItIn29) {
    const float halfH = 960;
    EXPECT_EQ(FramesToCallback(true, MaskType::UTOD), 61);
    eng::Node* band = GuiSystem::SceneMask();
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->parent(), GuiSystem::MaskHelper());
    EXPECT_EQ(band->rectSize(), (eng::Vec2{1080, 3000}));
    EXPECT_FLOAT_EQ(Top(band), halfH + 367);
    // The top edge is at 960 + 367 = 1327 and the band reaches 3000 units down from there, to
    // -1673, well past the canvas's lower edge at -960.
    EXPECT_LT(Top(band) - 3000, -halfH);  // the whole canvas is covered
    EXPECT_EQ(band->GetComponent<eng::Canvas>()->sortingOrder, 2000);
    EXPECT_TRUE(GuiSystem::GetGuiSysHelper()->listening());

    EXPECT_EQ(FramesToCallback(false, MaskType::UTOD), 29);
    EXPECT_EQ(band->rectSize(), (eng::Vec2{1080, 367}));
    EXPECT_LT(Top(band), -halfH);  // resting below the canvas
    EXPECT_TRUE(band->activeSelf());
    EXPECT_FALSE(GuiSystem::GetGuiSysHelper()->listening());
}

TEST_F(SceneMaskTest, SideDirectionsGrowTheBandInPlace) {
    // No placement of their own: the band hangs from the canvas's top edge, where the anchoring
    // puts it, and grows there without moving.
    std::vector<float> tops;
    bool called = false;
    GuiSystem::StartMask(true, MaskType::LTOR, Callback([&](const Args&) { called = true; }));
    eng::Node* band = GuiSystem::SceneMask();
    // The top edge is sampled before each frame, so 61 samples stand for the 61 frames of the
    // motion. The cap of 100 ends the loop if the callback does not come.
    while (!called && tops.size() < 100) {
        tops.push_back(Top(band));
        Frames(1);
    }
    EXPECT_TRUE(called);
    EXPECT_EQ(tops.size(), 61u);
    EXPECT_TRUE(std::all_of(tops.begin(), tops.end(), [](float t) { return t == 960; }));
    EXPECT_EQ(band->rectSize().y, 3000);
}

TEST_F(SceneMaskTest, AMaskedSceneSwitchClosesScreensLoadsBehindTheCurtainAndUncovers) {
    testsupport::TempDir res;
    res.Write("Scenes/Empty.json", R"({"name": "Empty", "roots": [{"name": "Thing"}]})");
    RegisterScreen("MenuUI");
    GuiSystem::Add("MenuUI");
    // The curtain's template is read before the resources move to the test folder.
    EXPECT_EQ(FramesToCallback(false, MaskType::UTOD), 29);
    eng::Resources::SetRoot(res.path());
    TakeJournal();

    GuiSystem::SwitchSceneWithMask("Empty", false);
    // No frame has run since the switch was requested, so the screens close at once and do not
    // wait for the curtain.
    EXPECT_EQ(TakeJournal(), (Names{"MenuUI:close", "MenuUI:release"}));
    EXPECT_TRUE(GuiSystem::activeUi().empty());
    int frames = FramesUntil([] { return eng::SceneManager::activeSceneName() == "Empty"; });
    EXPECT_EQ(frames, 61);  // loaded at the end of the frame in which the curtain closed
    EXPECT_NE(eng::SceneManager::FindNode("Thing"), nullptr);
    EXPECT_NE(GuiSystem::GetGuiCanvas(), nullptr);          // the UI survives the load
    EXPECT_GT(GuiSystem::SceneMask()->rectSize().y, 2400);  // rising: MaskOut took its first step
    EXPECT_EQ(FramesUntil([] { return !GuiSystem::GetGuiSysHelper()->listening(); }), 29);
    EXPECT_EQ(GuiSystem::SceneMask()->rectSize().y, 367);
}

// ---------------------------------------------------------------- tips

TEST_F(GuiSystemTest, ASeventhTipTakesTheOldestOverWhichHidesOnItsFirstTimer) {
    auto text = [](eng::Node* tip) { return tip->Find("Text")->GetComponent<eng::Text>()->text(); };
    // Advances the timers without running engine frames, so the times below are exact tick counts.
    auto tick = [](int n) {
        for (int i = 0; i < n; ++i) TimerSystem::MainLoop();
    };
    GuiSystem::AddTips("one");
    eng::Node* tipRoot = GuiSystem::TipHelper();
    // The first tip already creates the whole set of six nodes; the other five stay inactive until
    // a tip needs them.
    ASSERT_EQ(tipRoot->childCount(), 6u);
    eng::Node* first = tipRoot->GetChild(0);
    EXPECT_EQ(first->GetComponent<eng::Canvas>()->sortingOrder, 1000);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(text(first), "one");
    for (size_t i = 1; i < 6; ++i) EXPECT_FALSE(tipRoot->GetChild(i)->activeSelf());

    // In ticks, "one" comes at 0, the next five at 10 and "seven" at 20. A tip's timer runs for
    // 30, so they end at 30, 40 and 50. Taking over the first node does not cancel the timer of
    // "one", which is why "seven" is seen for 10 ticks and not for 30.
    tick(10);
    for (const char* t : {"two", "three", "four", "five", "six"}) GuiSystem::AddTips(t);
    tick(10);
    GuiSystem::AddTips("seven");
    EXPECT_EQ(tipRoot->childCount(), 6u);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(text(first), "seven");

    auto showing = [&] {
        int n = 0;
        for (size_t i = 0; i < 6; ++i) n += tipRoot->GetChild(i)->activeSelf();
        return n;
    };
    tick(9);  // 29 ticks after "one"
    EXPECT_TRUE(first->activeSelf());
    tick(1);  // the first tip's timer: the node hides, "seven" with it
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(showing(), 5);
    tick(10);  // the five others go 30 ticks after they came
    EXPECT_EQ(showing(), 0);
    tick(20);  // "seven"'s own timer finds the node idle already
    EXPECT_EQ(showing(), 0);
}

// ---------------------------------------------------------------- coordinates

TEST_F(GuiSystemTest, GuiToWorldGoesThroughTheScreenToTheLookCamera) {
    eng::Node* camNode = eng::Node::Create("SceneCamera");
    camNode->SetPosition({0, 0, -10});
    auto* cam = camNode->AddComponent<eng::Camera>();
    cam->orthographicSize = 6.4f;
    cam->cullingMask = eng::Layers::Mask({"Default"});

    eng::Node* panel = eng::Node::Create("Panel", GuiSystem::GuiHelper());
    panel->SetSize({200, 200});
    panel->SetLocalPosition({100, 200, 0});
    eng::Node* icon = eng::Node::Create("Icon", panel);
    icon->SetSize({50, 50});
    icon->SetLocalPosition({170, 280, 0});  // canvas (270, 480): screen (405, 720) of 540 x 960

    eng::Vec3 world;
    ASSERT_TRUE(GuiSystem::GuiToWorldPosition(icon, cam, world));
    // The size of 6.4 is half the view's height, so 12.8 world units span 960 pixels. The icon is
    // 405 - 270 = 135 pixels right of the centre and 720 - 480 = 240 above it, which gives x = 1.8
    // and y = 3.2.
    EXPECT_NEAR(world.x, 135 * 12.8f / 960, 1e-4f);
    EXPECT_NEAR(world.y, 240 * 12.8f / 960, 1e-4f);
    EXPECT_FALSE(GuiSystem::GuiToWorldPosition(icon, nullptr, world));

    // The local positions are added up from the icon through its parents, with the canvas node's
    // own included: 170 + 100 = 270 across and 280 + 200 = 480 up, plus the canvas's offset.
    eng::Vec3 sum = GuiSystem::GetCanvasPosition(icon);
    eng::Vec3 canvasAt = GuiSystem::GetGuiCanvas()->node()->localPosition();
    EXPECT_EQ(sum, (eng::Vec3{270 + canvasAt.x, 480 + canvasAt.y, 0}));
}

}  // namespace
