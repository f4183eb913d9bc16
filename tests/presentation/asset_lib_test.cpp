/*
 * Drives AssetLib's start-up loading over a temporary resources folder: what is there right after
 * Init, how the progress moves as frames run, and that a single GameLaunch message follows the
 * last preload. The fixture fills the folder, makes it the resources root and notes the library's
 * state inside the message handler. Most of the preload runs as routines, so a test calls Init and
 * then runs frames until the launch. Other tests call the register and load functions directly,
 * with no preload behind them.
 */
#include "presentation/asset_lib.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "framework/cc_config.h"
#include "framework/cc_game.h"
#include "framework/msg_system.h"
#include "pres_support.h"

namespace {

using namespace pres_test;

/// A resources folder of our own: a few screens, the data texts (one of them broken) and the
/// real ball sheet.
class AssetLibTest : public PresentationTest {
  protected:
    void SetUp() override {
        // The engine has to be up first: this starts it on the game's own resources folder, and
        // the SetRoot below then replaces that root.
        PresentationTest::SetUp();
        for (const char* gui : {"ChapterUI", "MainUI", "TaskUI"})
            res.Write(std::string("GUI/") + gui + ".json", ScreenTemplate(gui)->root.dump());
        res.Write("Data/sceneInfo.json", R"({"level1": {"target": 500}})");
        res.Write("Data/goldInfo.json", "{ not json");
        res.Write("Data/signInInfo.json", R"({"day1": {"coin": 10}})");
        std::filesystem::create_directories(res.path() / "Atlas");
        std::filesystem::copy(std::filesystem::path(FIZZ_RESOURCES_DIR) / "Atlas/ball",
                              res.path() / "Atlas/ball", std::filesystem::copy_options::recursive);
        eng::Resources::SetRoot(res.path());
        // The state is noted inside the handler, because checks made after further frames could
        // not tell whether the screen and the full bar were there before the launch or came after
        // it.
        MsgSystem::Add("GameLaunch", Callback([this](const Args&) {
                           ++launches;
                           taskUiAtLaunch = AssetLib::FindGui("TaskUI") != nullptr;
                           percentAtLaunch = AssetLib::GetPercent();
                       }));
    }
    testsupport::TempDir res;
    int launches = 0;
    bool taskUiAtLaunch = false;
    float percentAtLaunch = 0;
};

TEST_F(AssetLibTest, ProgressIsThreeOfTwentyRightAfterInit) {
    EXPECT_EQ(AssetLib::GetPercent(), 1.0f);  // 0 of 0
    EXPECT_EQ(AssetLib::GetString(), "100%");
    // Init loads one entry from each of its three lists before it returns, so with no frame run
    // the progress is 3 / 20 = 0.15. The other 17 steps need frames.
    AssetLib::Init();
    EXPECT_EQ(AssetLib::GetMaxProgress(), 20);
    EXPECT_EQ(AssetLib::GetCurProgress(), 3);
    EXPECT_FLOAT_EQ(AssetLib::GetPercent(), 0.15f);
    EXPECT_EQ(AssetLib::GetString(), "15%");
    // The first of each list is in: a screen, a data text, a sprite sheet.
    EXPECT_NE(AssetLib::FindGui("ChapterUI"), nullptr);
    ASSERT_NE(AssetLib::FindData("sceneInfo"), nullptr);
    EXPECT_EQ(AssetLib::FindData("sceneInfo")->QueryMap("level1").GetInt("target"), 500);
    ASSERT_NE(AssetLib::FindSprite("ball2"), nullptr);
    EXPECT_NE(AssetLib::FindSprite("ballradish3"), nullptr);
    // The lookup key is the set's name followed by the sprite's own name, "ball" + "2"; the sprite
    // itself keeps the short name.
    EXPECT_EQ(AssetLib::FindSprite("ball2")->name, "2");
    eng::Node* helper = eng::SceneManager::FindNode("LoaderHelper");
    ASSERT_NE(helper, nullptr);
    EXPECT_TRUE(helper->persistent());
    // Routines are started on this one component, so the node that carries it has to stay for as
    // long as a preload runs.
    EXPECT_EQ(helper->GetComponent<Loader>(), AssetLib::resourceLoader());
}

TEST_F(AssetLibTest, TheLastPreloadLaunchesTheGameOnceEvenWithMissingAndBrokenAssets) {
    LogCapture log;
    AssetLib::Init();
    float highest = 0;
    // The condition is tested before each frame and once more at the end, so the highest value is
    // sampled at every step of the bar. FramesUntil gives up after 600 frames, so a launch that
    // does not come fails the next check instead of hanging.
    int frames = FramesUntil([&] {
        highest = std::max(highest, AssetLib::GetPercent());
        return launches > 0;
    });
    EXPECT_LT(frames, 60);
    // Further frames give a second launch the time to show itself.
    Frames(30);
    EXPECT_EQ(launches, 1);
    EXPECT_TRUE(taskUiAtLaunch);  // the last screen template, registered just before
    EXPECT_EQ(percentAtLaunch, 1.0f);
    EXPECT_LE(highest, 1.0f);
    // An asset that is missing or broken still counts as a finished step; otherwise the bar would
    // stop short of 20 and the launch would not come.
    EXPECT_EQ(AssetLib::GetCurProgress(), 20);
    EXPECT_TRUE(CCGame::IsRunning());

    // Missing screens leave no entry; the broken data text is logged and left out, and the ones
    // after it are still read.
    EXPECT_EQ(AssetLib::guiSources().size(), 3u);
    EXPECT_EQ(AssetLib::FindData("goldInfo"), nullptr);
    EXPECT_TRUE(log.Has("AssetLib: data goldInfo is not a JSON object"));
    EXPECT_NE(AssetLib::FindData("signInInfo"), nullptr);
    EXPECT_EQ(AssetLib::FindData("coinInfo"), nullptr);
}

// Where the platform still fetches start-up files (the browser build's menu pictures), the launch
// waits for them, the bar moving as they come, and then happens once.
TEST_F(AssetLibTest, TheLaunchWaitsForStartupFilesOnTheirWay) {
    // The last value in the braces decides whether the launch waits for the file: true for the two
    // pictures, false for the music.
    eng::Resources::Expect("Atlas/ui/a.webp", {8, 8, true});
    eng::Resources::Expect("Atlas/ui/b.webp", {8, 8, true});
    eng::Resources::Expect("Music/later.ogg", {0, 0, false});
    AssetLib::Init();
    // The awaited files share one extra step, 20 + 1 = 21, and each of the two is worth half of
    // it: after the first arrival the progress is 20 + 1/2 = 20.5.
    EXPECT_EQ(AssetLib::GetMaxProgress(), 21);
    Frames(60);
    EXPECT_EQ(launches, 0);
    EXPECT_FLOAT_EQ(AssetLib::GetCurProgress(), 20);
    eng::Resources::Arrived("Atlas/ui/a.webp");
    Frames(3);
    EXPECT_EQ(launches, 0);
    EXPECT_FLOAT_EQ(AssetLib::GetCurProgress(), 20.5f);
    eng::Resources::Arrived("Atlas/ui/b.webp");  // the later file does not hold the launch
    FramesUntil([&] { return launches > 0; });
    Frames(5);
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(percentAtLaunch, 1.0f);
    EXPECT_FLOAT_EQ(AssetLib::GetCurProgress(), 21);
    eng::Resources::Arrived("Music/later.ogg");
}

TEST_F(AssetLibTest, RegisterStepsReplaceAndKeySpritesBySet) {
    auto a = ScreenTemplate("A");
    auto b = ScreenTemplate("B");
    EXPECT_EQ(AssetLib::RegisterUI({std::string("XUI"), a}), a);
    EXPECT_EQ(AssetLib::RegisterUI({std::string("XUI"), b}), b);
    EXPECT_EQ(AssetLib::FindGui("XUI"), b);
    // A null template is refused: the call returns null and no entry is made under that name.
    EXPECT_EQ(AssetLib::RegisterUI({std::string("YUI"), eng::TemplatePtr()}), nullptr);
    EXPECT_EQ(AssetLib::FindGui("YUI"), nullptr);

    auto sprite = [](const char* name) {
        auto s = std::make_shared<eng::Sprite>();
        s->name = name;
        return s;
    };
    // Three separate sprites with the same name, so what a lookup returns depends on the set and
    // the order alone.
    auto first = sprite("2"), second = sprite("2"), other = sprite("2");
    AssetLib::RegisterSprite({std::string("ball"), std::vector<eng::SpritePtr>{first, second}});
    AssetLib::RegisterSprite({std::string("guide"), std::vector<eng::SpritePtr>{other}});
    EXPECT_EQ(AssetLib::FindSprite("ball2"), second);  // the same name twice in one set: the last
    EXPECT_EQ(AssetLib::FindSprite("guide2"), other);
}

TEST_F(AssetLibTest, SynchronousLoadHandsTheAssetToTheCallback) {
    std::string seen;
    // The callback gets the name first and then the asset, as RegisterUI expects them, and what it
    // returns becomes the result of Load. Without a callback the result is null even though the
    // file exists.
    auto tpl =
        AssetLib::Load<eng::TemplatePtr>("MainUI", "GUI/", CallbackR<eng::TemplatePtr>([&](const Args& a) {
                                             seen = ArgString(a, 0);
                                             return AssetLib::RegisterUI(a);
                                         }));
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(seen, "MainUI");
    EXPECT_EQ(AssetLib::FindGui("MainUI"), tpl);
    EXPECT_EQ(AssetLib::Load<eng::TemplatePtr>("MainUI", "GUI/"), nullptr);  // no callback: nothing

    // Here folder and name are one path without the extension. The result is a node placed at the
    // given position, or null when there is no such template.
    eng::Node* clone = AssetLib::LoadAndInitRes("GUI/MainUI", {1, 2, 0});
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->position(), (eng::Vec3{1, 2, 0}));
    EXPECT_EQ(AssetLib::LoadAndInitRes("GUI/NoSuch", {}), nullptr);
}

TEST_F(AssetLibTest, ClearStopsThePreloadAndResetsTheProgress) {
    AssetLib::Init();
    AssetLib::Clear();
    EXPECT_EQ(AssetLib::GetMaxProgress(), 0);
    EXPECT_EQ(AssetLib::GetCurProgress(), 0);
    // The whole preload takes fewer than 60 frames in the launch test, so one that was still
    // running would have moved the progress or launched by now.
    Frames(60);
    EXPECT_EQ(AssetLib::GetCurProgress(), 0);
    EXPECT_EQ(launches, 0);
    EXPECT_EQ(AssetLib::FindGui("TaskUI"), nullptr);
}

TEST_F(AssetLibTest, LoadingEverySpriteOfNoSheetFailsAtItsFirstStep) {
    LogCapture log;
    Loader* loader = AssetLib::resourceLoader();
    // The routine fails on an empty list as soon as it is started, with no frame run, and the
    // failure ends up in the log. LoadAll below returns before it gets that far.
    loader->StartRoutine(loader->LoadAllRes({}, "Atlas/", {}));
    EXPECT_TRUE(log.Has("Value cannot be an empty collection."));
    AssetLib::LoadAll({}, "Atlas/");  // an empty list starts nothing
    EXPECT_EQ(AssetLib::GetCurProgress(), 0);
}

}  // namespace
