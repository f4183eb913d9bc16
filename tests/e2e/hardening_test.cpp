// The whole game against damaged saves, bad command lines and bad scripts: it opens the main menu,
// plays a level and keeps what the player had; bad values are refused with one line.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/autoplay_control.h"
#include "data/data_system.h"
#include "engine/core/prefs.h"
#include "engine/ui/text.h"
#include "framework/cc_game.h"
#include "game_fixture.h"
#include "level/level_manager.h"
#include "sdk/sdk_bridger.h"

namespace {

bool EndScreenOpen() {
    return testsupport::ScreenIsOpen("SuccessUI") || testsupport::ScreenIsOpen("DefeatUI");
}

std::string HudText(const std::string& path) {
    eng::Node* n = testsupport::ScreenNode("SceneUI", path);
    auto* text = n ? n->GetComponent<eng::Text>() : nullptr;
    return text ? text->text() : "";
}

// A store as a damaged file leaves it: what prefs.json holds (or a folder in its place).
struct Store {
    const char* name;
    std::string prefs;  // the file's text; empty: a folder stands at its name
    int coinAfter;      // the coins the record must still hold
    bool saves;         // whether the game may save over it
};
void PrintTo(const Store& s, std::ostream* os) {
    *os << s.name;
}

std::string Deep(int levels) {
    return std::string(size_t(levels), '[') + std::string(size_t(levels), ']');
}

// A record text as a previous version saved it, escaped into the store.
std::string StoreWithRecord(const std::string& record) {
    return eng::OrderedJson{{"curUser", record}}.dump();
}

class DamagedStore : public GameFixture, public ::testing::WithParamInterface<Store> {};

TEST_P(DamagedStore, OpensTheMainMenuPlaysALevelAndKeepsWhatItCan) {
    const Store c = GetParam();
    if (c.prefs.empty())
        std::filesystem::create_directories(data.path() / "prefs.json" / "inside");
    else
        data.Write("prefs.json", c.prefs);
    StartGame(7);
    ASSERT_TRUE(RunUntil([] { return ScreenOpen("MainUI"); }, 10)) << "the main menu opens";
    EXPECT_EQ(DataSystem::GetUser().GetInfo("coin"), c.coinAfter);

    // Through the screens that read the record, into level 1, autoplayed to its end.
    int failed = RunScript(eng::Json::parse(R"([
        {"seconds": 2}, {"click": "MainUI/BottomLayer/Buttons/Start"}, {"waitScreen": "ChapterUI", "timeout": 5},
        {"seconds": 0.5}, {"click": "ChapterUI/ScrollView/Viewport/Content/ChapterItem/Item1"},
        {"waitScreen": "LevelUI", "timeout": 5}, {"seconds": 0.5}, {"click": "LevelUI/Enter"},
        {"waitScreen": "SceneUI", "timeout": 30}, {"autoplay": true}
    ])"));
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(RunUntil(EndScreenOpen, 300)) << "the level plays to its end";
    SetAutoplay(false);

    // A purchase is credited whatever the ledger's note held.
    const int gold = DataSystem::GetUser().GetInfo("gold");
    SdkBridger::GetInstance()->Exchange("INGOT0001");
    EXPECT_GT(DataSystem::GetUser().GetInfo("gold"), gold);

    if (c.saves) {
        eng::Prefs::Reload();
        EXPECT_TRUE(eng::Prefs::HasKey("curUser")) << "the progress was saved";
    } else {
        EXPECT_TRUE(std::filesystem::exists(data.path() / "prefs.json" / "inside")) << "never saved over";
        int tips = 0;
        for (auto& l : log) tips += l.find("progress cannot be saved") != std::string::npos;
        EXPECT_EQ(tips, 1) << "the player is told once";
    }
}

const std::string kWrongTypes =
    R"({"id":1,"name":"zephrin","coin":25,"gold":1e308,"hasPlayedLevel":true,"bomb":{"n":1},"wind":"3",)"
    R"("scoreUp":99999999999999999999,"level1score":4294967295,"interInternalTime":"soon",)"
    R"("refreshDateOfSign":"monday","creditedPurchases":5,"signDate2":2.5})";

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedStore,
    ::testing::Values(Store{"WrongTypesInTheRecord", StoreWithRecord(kWrongTypes), 25, true},
                      Store{"RecordAsAnObject", R"({"curUser":{"id":1,"coin":25}})", 25, true},
                      Store{"RecordAsANumber", R"({"curUser":12345})", 0, true},
                      Store{"DeepRecord", StoreWithRecord(R"({"coin":25,"x":)" + Deep(40000) + "}"), 0, true},
                      Store{"DeepStore", R"({"curUser":"{\"coin\":25}","x":)" + Deep(40000) + "}", 25, true},
                      Store{"NotJson", "{\"curUser\": \"{\\\"coin\\\":25", 0, true},
                      Store{"Unreadable", "", 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

using HardeningTest = GameFixture;

// A platform that loses its storage mid-run (browser storage refused) tells the player at once,
// and only once, through the same tip.
TEST_F(HardeningTest, StorageRefusedMidRunShowsTheTipOnce) {
    StartGame();
    ASSERT_TRUE(RunUntil([] { return ScreenOpen("MainUI"); }, 10));
    eng::Prefs::RefuseSaving("storage was refused");
    EXPECT_FALSE(DataSystem::SaveUser());
    EXPECT_FALSE(DataSystem::SaveUser());
    int tips = 0;
    for (auto& l : log) tips += l.find("progress cannot be saved: storage was refused") != std::string::npos;
    EXPECT_EQ(tips, 1);
    bool shown = false;
    std::vector<eng::Text*> texts;
    GuiSystem::TipHelper()->GetComponentsInChildren(texts);
    for (auto* t : texts)
        shown = shown || (t->text() == DataSystem::CannotSaveTip && t->node()->activeInHierarchy());
    EXPECT_TRUE(shown);
}

// At the end of a level the HUD shows the level's own score and steps (a lost level once kept a
// score a few points short, and the last converted step went unshown).
TEST_F(HardeningTest, HudEndsWithTheLevelsScoreAndSteps) {
    struct Run {
        int level;
        uint32_t seed;
    };
    for (Run run : {Run{200, 2}, Run{1, 7}}) {  // lost; won with steps left to convert
        const uint32_t seed = run.seed;
        StartGame(seed);
        ASSERT_TRUE(RunUntil([] { return ScreenOpen("MainUI"); }, 10));
        DataSystem::SetRuntimeData("selectLevel", run.level);
        CCGame::Start();
        SetAutoplay(true);
        ASSERT_TRUE(RunUntil(EndScreenOpen, 600)) << seed;
        RunUntil([] { return false; }, 1);
        LevelManager* level = LevelManager::GetInstance();
        ASSERT_TRUE(level && level->ccScene());
        EXPECT_EQ(HudText("TopLayer/ScoreInfo/Score"), std::to_string(level->ccScene()->GetTemp("score")))
            << seed;
        const int left = std::max(0, level->ccScene()->GetInfo("step") - level->ccScene()->GetTemp("step"));
        EXPECT_EQ(HudText("TopLayer/RightBack/TargetStep"), std::to_string(left)) << seed;
        SetAutoplay(false);
        eng::Engine::Shutdown();
    }
}

// --autoplay at launch, then a script that switches it off: the script's later clicks still land.
TEST_F(HardeningTest, ScriptClicksWorkAfterTheAutoplayerIsSwitchedOff) {
    SetAutoplay(true);  // as --autoplay does before the script starts
    StartGame();
    int failed = RunScript(eng::Json::parse(R"([
        {"waitScreen": "MainUI", "timeout": 10}, {"autoplay": false}, {"seconds": 2},
        {"click": "MainUI/BottomLayer/Buttons/Start"}, {"waitScreen": "ChapterUI", "timeout": 5}
    ])"));
    EXPECT_EQ(failed, 0);
}

TEST_F(HardeningTest, ScriptStepsWithBadNumbersOrPathsAreRefusedNamingTheStep) {
    eng::Log::SetQuiet(true);
    eng::Log::Capture(&log);
    for (const char* step :
         {R"({"frames": 1e300})", R"({"seconds": 1e300})", R"({"frames": -3})", R"({"seconds": "5"})",
          R"({"down": [1e300, 0]})", R"({"move": [0]})", R"({"waitScreen": "MainUI", "timeout": -1})",
          R"({"screenshot": "../x"})", R"({"screenshot": "/tmp/x"})", R"({"screenshot": "a/../../x"})",
          R"({"autoplay": 1})", R"({"tap": [-1, 5]})", R"({"tap": [1e300, 5]})", R"({"key": 27})"}) {
        log.clear();
        ScriptRunner runner;
        const std::string text = std::string(R"([{"frames": 1}, )") + step + "]";
        EXPECT_FALSE(runner.LoadJson(eng::Json::parse(text), data.path().string())) << step;
        EXPECT_TRUE(Logged("script: step 1 ")) << step;
    }
    // A script file nested past the depth limit is refused as it is read, not recursed into.
    const auto deep = data.Write("deep.json", std::string(40000, '[') + std::string(40000, ']'));
    ScriptRunner tooDeep;
    EXPECT_FALSE(tooDeep.Load(deep.string(), data.path().string()));
    EXPECT_TRUE(Logged("deeper than"));

    ScriptRunner fine;
    EXPECT_TRUE(fine.LoadJson(eng::Json::parse(R"([{"frames": 2.0}, {"screenshot": "shots/a"}])"), "x"));
}

// The executable refuses a limit it could never reach, or a level or window that does not exist,
// with one line and exit code 2.
TEST(CommandLine, OutOfRangeValuesAreRefused) {
    for (const char* args : {"--frames -1", "--frames 0", "--frames 1e308", "--seconds -5", "--seconds 1e308",
                             "--seconds nan", "--seconds inf", "--level 0", "--level 9999", "--level -3",
                             "--window 99999999999x960", "--window 540x960junk", "--window 10x10"}) {
        const std::string cmd = std::string(FIZZ_GAME_EXE) + " --headless --no-audio " + args + " 2>&1";
        std::string out;
        int status = -1;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[512];
            while (fgets(buf, sizeof buf, p)) out += buf;
            status = pclose(p);
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args << ": " << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << args << ": " << out;
    }
}

}  // namespace
