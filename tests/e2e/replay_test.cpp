// One seed and one input give one game at every window shape, and a level attempt kept as a
// replay plays back to the same end at another shape; replays that are damaged, of other rules
// or not files at all are refused before anything starts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/level_runner.h"
#include "engine/core/json.h"
#include "level/replay.h"
#include "support/game_exe.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using Outcome = testsupport::ExeOutcome;

// Every run is capped, so a replay that never ends cannot hang the suite.
Outcome RunExe(const std::string& args, const fs::path& home) {
    return testsupport::RunGameExe("--frames 30000 " + args, home);
}

eng::Json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.empty() ? eng::Json() : eng::ParseJson(text);
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Level 13 with seed 11 at 540x960 played by home/play.json on `data`, recorded to `file`, the
// state dumped to home/rec.json. Uncapped, so that the state is dumped as the script ends.
Outcome RecordScripted(const fs::path& home, const fs::path& data, const fs::path& file) {
    return testsupport::RunGameExe("--level 13 --seed 11 --window 540x960 --data-dir '" + data.string() +
                                       "' --script '" + (home / "play.json").string() + "' --record '" +
                                       file.string() + "' --dump-state '" + (home / "rec.json").string() +
                                       "'",
                                   home);
}

// What makes a run the run it was: the end, the level's records, where every ball lies at the
// end and the whole input on the board (every press, move and release with its frame).
eng::Json RunOf(const eng::Json& dump) {
    return {{"gameState", dump.value("gameState", "")},
            {"temp", dump.contains("level") ? dump["level"]["temp"] : eng::Json()},
            {"balls", dump.contains("level") ? dump["level"]["balls"] : eng::Json()},
            {"input", dump.contains("replay") ? dump["replay"]["attempt"]["link"] : eng::Json()}};
}

// Phones, a desktop window, a landscape screen, and a 360 x 740 phone at pixel ratio 3.
const char* const kShapes[] = {"540x960", "1080x2400", "800x600", "1920x1080", "1080x2220"};

class EveryShapeTest : public ::testing::TestWithParam<int> {};

TEST_P(EveryShapeTest, ASeededAutoplayedLevelIsOneGameAtEveryWindowShape) {
    const int level = GetParam();
    testsupport::TempDir home;
    eng::Json first;
    for (const char* shape : kShapes) {
        const fs::path dir = home.path() / shape;
        const Outcome r = RunExe("--level " + std::to_string(level) + " --autoplay --seed 7 --window " +
                                     shape + " --data-dir '" + (dir / "data").string() + "' --dump-state '" +
                                     (dir / "state.json").string() + "'",
                                 home.path());
        ASSERT_EQ(r.code, 0) << shape << ": " << r.out;
        const eng::Json run = RunOf(ReadJson(dir / "state.json"));
        ASSERT_NE(run["gameState"], "") << shape;
        EXPECT_TRUE(run["gameState"] == "LevelSuccess" || run["gameState"] == "LevelDefeat") << shape;
        if (first.is_null()) {
            first = run;
            continue;
        }
        EXPECT_EQ(run["temp"], first["temp"]) << shape << " against " << kShapes[0];
        EXPECT_EQ(run["balls"], first["balls"]) << shape;
        EXPECT_EQ(run["input"], first["input"]) << shape;
        EXPECT_EQ(run["gameState"], first["gameState"]) << shape;
    }
}

// Level 1 with its lesson, a score level of chapter 2, a level of fruit to collect.
INSTANTIATE_TEST_SUITE_P(Levels, EveryShapeTest, ::testing::Values(1, 12, 13));

TEST(Replay, ARecordedAttemptPlaysBackToItsEndAtOtherShapesWithoutTheSave) {
    testsupport::TempDir home;
    const fs::path file = home.path() / "level13.fzr";
    const Outcome rec = RunExe("--level 13 --autoplay --seed 11 --window 540x960 --data-dir '" +
                                   (home.path() / "data").string() + "' --record '" + file.string() +
                                   "' --dump-state '" + (home.path() / "rec.json").string() + "'",
                               home.path());
    ASSERT_EQ(rec.code, 0) << rec.out;
    const eng::Json recorded = ReadJson(home.path() / "rec.json");
    Replay r;
    std::string error;
    ASSERT_TRUE(DecodeReplay(ReadFile(file), r, error)) << error;
    EXPECT_EQ(r.level, 13);
    EXPECT_EQ(r.seed, 11u);
    EXPECT_EQ(r.score, recorded["level"]["temp"]["score"].get<int>());
    EXPECT_EQ(ReplayEndName(r.end), recorded["gameState"].get<std::string>());
    EXPECT_GT(r.events.size(), 10u);
    EXPECT_LT(ReadFile(file).size(), 4096u) << "a won level fits in a link";

    for (const char* shape : {"1920x1080", "1080x2400"}) {
        const fs::path dump = home.path() / (std::string(shape) + ".json");
        const Outcome play = RunExe(
            "--replay '" + file.string() + "' --window " + shape + " --dump-state '" + dump.string() + "'",
            home.path());
        EXPECT_EQ(play.code, 0) << shape << ": " << play.out;
        EXPECT_NE(play.out.find("as recorded"), std::string::npos) << play.out;
        const eng::Json state = ReadJson(dump);
        EXPECT_EQ(state["gameState"], recorded["gameState"]) << shape;
        EXPECT_EQ(state["level"]["temp"], recorded["level"]["temp"]) << shape;
        EXPECT_EQ(state["replay"]["playback"]["matches"], true) << shape;
    }
    EXPECT_FALSE(fs::exists(home.path() / "fizzlebrook")) << "playback wrote no save of the player's";
}

// A player's attempt with a wind, a bomb on a ball and a scoreUp from the HUD's buttons,
// recorded at one window shape, plays back to the same board and end at others (where the HUD
// lies elsewhere on the board), from the stock the attempt began with, and never spends the
// player's own.
TEST(Replay, AnAttemptUsingItemsPlaysBackAtOtherShapesWithoutSpendingTheSave) {
    testsupport::TempDir home;
    const fs::path data = home.path() / "data";
    fs::create_directories(data);
    const std::string prefs =
        R"({"curUser":"{\"id\":1,\"name\":\"zephrin\",\"bomb\":2,\"wind\":1,\"scoreUp\":1}"})";
    WriteFile(data / "prefs.json", prefs);
    const std::string items = "SceneUI/BottomLayer/Items/";
    WriteFile(
        home.path() / "play.json",
        R"([{"waitScreen": "SceneUI"}, {"seconds": 3}, {"click": ")" + items +
            R"(Wind"}, {"seconds": 3}, {"click": ")" + items +
            R"(Bomb"}, {"frames": 10}, {"tap": [270, 520]}, {"seconds": 2}, {"click": ")" + items +
            R"(ScoreUp"}, {"seconds": 1}, {"autoplay": true}, {"waitScreen": "SuccessUI"}, {"seconds": 1}])");
    const fs::path file = home.path() / "items.fzr";
    const Outcome rec = RecordScripted(home.path(), data, file);
    ASSERT_EQ(rec.code, 0) << rec.out;
    const eng::Json recorded = ReadJson(home.path() / "rec.json");
    ASSERT_EQ(recorded["gameState"], "LevelSuccess") << rec.out;
    EXPECT_EQ(recorded["user"]["bomb"], 1) << "the recording spent a bomb";
    EXPECT_EQ(recorded["user"]["wind"], 0);
    EXPECT_EQ(recorded["user"]["scoreUp"], 0);
    Replay r;
    std::string error;
    ASSERT_TRUE(DecodeReplay(ReadFile(file), r, error)) << error;
    EXPECT_EQ(r.stock, (std::array<int, kReplayItems>{2, 1, 1}));
    std::vector<int> used;
    for (const ReplayEvent& e : r.events)
        if (e.kind == ReplayEventKind::item) used.push_back(e.item);
    EXPECT_EQ(used, (std::vector<int>{1, 0, 2}));
    const std::string save = ReadFile(data / "prefs.json");

    for (const char* shape : {"1080x2400", "800x600"}) {
        const fs::path dump = home.path() / (std::string(shape) + ".json");
        const Outcome play = RunExe("--replay '" + file.string() + "' --window " + shape + " --data-dir '" +
                                        data.string() + "' --dump-state '" + dump.string() + "'",
                                    home.path());
        EXPECT_EQ(play.code, 0) << shape << ": " << play.out;
        EXPECT_NE(play.out.find("as recorded"), std::string::npos) << play.out;
        const eng::Json state = ReadJson(dump);
        EXPECT_EQ(RunOf(state)["balls"], RunOf(recorded)["balls"]) << shape;
        EXPECT_EQ(state["level"]["temp"], recorded["level"]["temp"]) << shape;
        EXPECT_EQ(state["openScreens"], recorded["openScreens"]) << shape;
    }
    EXPECT_EQ(ReadFile(data / "prefs.json"), save) << "playback left the player's stock alone";
}

// Other screens opened during an attempt are not the board's input: a bomb bought in the level's
// shop (the player had none) and then used, the pause screen opened while the balls still fall
// and closed, a restart from the pause screen. Each plays back as recorded at other shapes,
// where those screens' buttons lie elsewhere on the board, without opening them, and the
// purchase neither spends the player's coins nor reaches their save.
TEST(Replay, AttemptsThroughTheShopAndThePauseScreenPlayBackAtOtherShapes) {
    const std::string items = "SceneUI/BottomLayer/Items/";
    const struct {
        const char* name;
        std::string steps;
        std::vector<ReplayEvent> stockChanges;  // frames not compared
    } cases[] = {
        {"bought",
         R"({"seconds": 3}, {"click": ")" + items + R"(Bomb"}, {"waitScreen": "ShopInGameUI"}, {"seconds": 1},
            {"click": "ShopInGameUI/BottomLayer/CoinPanel/Ok"}, {"seconds": 2}, {"click": ")" +
             items + R"(Bomb"}, {"frames": 10}, {"tap": [270, 520]}, {"seconds": 2},)",
         {{ReplayEventKind::stock, 0, 0, 0, 0, 1}}},
        {"paused",
         R"({"frames": 20}, {"click": "SceneUI/BottomLayer/Setting"}, {"waitScreen": "PauseUI"}, {"frames": 47},
            {"click": "PauseUI/Close"}, {"frames": 5},)",
         {}},
        {"restarted",
         R"({"seconds": 2}, {"click": "SceneUI/BottomLayer/Setting"}, {"waitScreen": "PauseUI"}, {"frames": 30},
            {"click": "PauseUI/Restart"}, {"seconds": 3},)",
         {}},
    };
    for (const auto& c : cases) {
        testsupport::TempDir home;
        const fs::path data = home.path() / "data";
        fs::create_directories(data);
        WriteFile(
            data / "prefs.json",
            R"({"curUser":"{\"id\":1,\"name\":\"zephrin\",\"bomb\":0,\"wind\":0,\"scoreUp\":0,\"coin\":5000}"})");
        WriteFile(home.path() / "play.json",
                  R"([{"waitScreen": "SceneUI"}, )" + c.steps +
                      R"( {"autoplay": true}, {"waitScreen": "SuccessUI"}, {"seconds": 1}])");
        const fs::path file = home.path() / "attempt.fzr";
        const Outcome rec = RecordScripted(home.path(), data, file);
        ASSERT_EQ(rec.code, 0) << c.name << ": " << rec.out;
        const eng::Json recorded = ReadJson(home.path() / "rec.json");
        ASSERT_EQ(recorded["gameState"], "LevelSuccess") << c.name << ": " << rec.out;
        Replay r;
        std::string error;
        ASSERT_TRUE(DecodeReplay(ReadFile(file), r, error)) << c.name << ": " << error;
        std::vector<ReplayEvent> changes;
        for (ReplayEvent e : r.events)
            if (e.kind == ReplayEventKind::stock) {
                e.frame = e.x = e.y = 0;
                changes.push_back(e);
            }
        EXPECT_EQ(changes, c.stockChanges) << c.name;
        const std::string save = ReadFile(data / "prefs.json");

        for (const char* shape : {"1080x2400", "800x600"}) {
            const fs::path dump = home.path() / (std::string(shape) + ".json");
            const Outcome play =
                RunExe("--replay '" + file.string() + "' --window " + shape + " --data-dir '" +
                           data.string() + "' --dump-state '" + dump.string() + "'",
                       home.path());
            EXPECT_EQ(play.code, 0) << c.name << " at " << shape << ": " << play.out;
            EXPECT_NE(play.out.find("as recorded"), std::string::npos) << c.name << ": " << play.out;
            const eng::Json state = ReadJson(dump);
            EXPECT_EQ(RunOf(state)["balls"], RunOf(recorded)["balls"]) << c.name << " at " << shape;
            EXPECT_EQ(state["openScreens"], recorded["openScreens"]) << c.name << " at " << shape;
            EXPECT_EQ(state["replay"]["attempt"]["link"], recorded["replay"]["attempt"]["link"])
                << c.name << " at " << shape << ": the same input again";
        }
        EXPECT_EQ(ReadFile(data / "prefs.json"), save) << c.name << ": playback left the player's save alone";
    }
}

// A replay ends on its own once its end screen has shown: headless the run stops there (exit 0
// when as recorded), and in a window someone watches, the player's own game comes back at the
// main menu, on the player's data folder.
TEST(Replay, AReplayEndsOnItsOwnHeadlessAndGoesBackToTheMenuInAWindow) {
    testsupport::TempDir home;
    const fs::path file = home.path() / "level1.fzr";
    const fs::path data = home.path() / "data";
    ASSERT_EQ(RunExe("--level 1 --autoplay --seed 7 --data-dir '" + (home.path() / "rec").string() +
                         "' --record '" + file.string() + "'",
                     home.path())
                  .code,
              0);
    Replay r;
    std::string error;
    ASSERT_TRUE(DecodeReplay(ReadFile(file), r, error)) << error;
    const std::string tail = " --replay '" + file.string() + "' --data-dir '" + data.string() +
                             "' --dump-state '" + (home.path() / "state.json").string() + "' 2>&1";
    // Uncapped headless: the run must stop by itself. A window runs in real time: it is capped
    // ten seconds past the end screen's show, time enough for the menu to come up.
    const struct {
        const char* how;
        std::string command;
        eng::Json screens;
    } cases[] = {
        {"headless", std::string(FIZZ_GAME_EXE) + " --headless --no-audio", {"SceneUI", "SuccessUI"}},
        {"window",
         std::string(FIZZ_GAME_EXE) + " --no-audio --frames " + std::to_string(r.frames + 900),
         {"MainUI"}},
    };
    for (const auto& c : cases) {
        std::string out;
        int code = -1;
        if (FILE* p = popen(
                ("XDG_DATA_HOME='" + home.path().string() + "' timeout 300 " + c.command + tail).c_str(),
                "r")) {
            char buf[512];
            while (fgets(buf, sizeof buf, p)) out += buf;
            const int status = pclose(p);
            code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        EXPECT_EQ(code, 0) << c.how << ": " << out;
        EXPECT_NE(out.find("as recorded"), std::string::npos) << c.how << ": " << out;
        const eng::Json state = ReadJson(home.path() / "state.json");
        EXPECT_EQ(state["openScreens"], c.screens) << c.how << ": " << out;
    }
    EXPECT_TRUE(fs::exists(data)) << "the window's way back opened the player's own data folder";
}

// A balancer's run cut off by its frame cap is kept, and the game plays that very run again.
TEST(Replay, TheLevelRunnerKeepsARunThatTimedOutAndItReplaysExactly) {
    testsupport::TempDir home;
    LevelRunnerOptions options;
    options.keepReplaysDir = (home.path() / "keep").string();
    options.frameCap = 900;
    LevelRunResult result;
    {
        LevelRunner runner(options);
        ASSERT_TRUE(runner.Init());
        result = runner.Play(13, 5);
    }
    ASSERT_TRUE(result.timedOut);
    const fs::path file = home.path() / "keep" / "level13-seed5.fzr";
    ASSERT_TRUE(fs::exists(file));
    const fs::path dump = home.path() / "state.json";
    const Outcome play =
        RunExe("--replay '" + file.string() + "' --window 800x600 --dump-state '" + dump.string() + "'",
               home.path());
    EXPECT_EQ(play.code, 0) << play.out;
    const eng::Json state = ReadJson(dump);
    EXPECT_EQ(state["level"]["temp"]["score"], result.score) << play.out;
    EXPECT_EQ(state["level"]["temp"]["step"], result.stepsUsed);
    EXPECT_EQ(state["replay"]["playback"]["matches"], true);
}

TEST(Replay, DamagedForeignAndNonFileReplaysAreRefusedBeforeAnythingStarts) {
    testsupport::TempDir home;
    Replay good;
    good.level = 3;
    good.seed = 5;
    good.events = {{ReplayEventKind::press, 300, 100, -200}, {ReplayEventKind::release, 320, 100, -200}};
    good.frames = 400;
    const std::string bytes = EncodeReplay(good);
    Replay foreign = good;
    foreign.rules = kRulesVersion + 1;
    std::string flipped = bytes;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x10);
    ::mkfifo((home.path() / "fifo").c_str(), 0600);
    fs::create_directories(home.path() / "folder");
    struct Case {
        const char* name;
        std::string content;  // written unless empty
        const char* says;
    };
    const Case cases[] = {
        {"cut.fzr", bytes.substr(0, bytes.size() - 3), "damaged"},
        {"flipped.fzr", flipped, "damaged"},
        {"foreign.fzr", EncodeReplay(foreign), "rules version"},
        {"text.fzr", "[{\"frames\": 1}]", "not a replay"},
        {"huge.fzr", std::string(kMaxReplayBytes + 1, 'F'), "longer than"},
        {"fifo", "", "not a regular file"},
        {"folder", "", ""},
        {"missing.fzr", "", ""},
    };
    for (const Case& c : cases) {
        const fs::path file = home.path() / c.name;
        if (!c.content.empty()) WriteFile(file, c.content);
        const Outcome r = RunExe("--replay '" + file.string() + "'", home.path());
        EXPECT_EQ(r.code, 2) << c.name << ": " << r.out;
        EXPECT_NE(r.out.find("replay " + file.string() + " refused"), std::string::npos)
            << c.name << ": " << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.name << ": " << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.name << ": " << r.out;
    }
    EXPECT_FALSE(fs::exists(home.path() / "fizzlebrook")) << "nothing was started";
}

}  // namespace
