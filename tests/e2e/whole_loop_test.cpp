// The loop a player lives in, driven only through scripted clicks on the real screens.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "data/data_system.h"
#include "framework/cc_game.h"
#include "framework/unix_utility.h"
#include "game_fixture.h"
#include "level/level_manager.h"

using WholeLoopTest = GameFixture;

namespace {
// The text is parsed at run time, so a slip in a script's JSON shows up when its test runs, not
// when it is built.
eng::Json Steps(const char* text) {
    return eng::Json::parse(text);
}
}  // namespace

// Autoplay is switched off before the click on Next, so level 2 merely runs for five seconds
// before it is paused and quit. Each click that opens a screen is followed by a wait for that
// screen, which keeps the next click from landing on one that is not there yet.
TEST_F(WholeLoopTest, MenuToLevelOneAutoplayedToSuccessThenNextLevelThenPauseAndQuit) {
    StartGame(7);
    // Listening has to start before the script runs, because the result of level 1 is announced in
    // the middle of it.
    Listen({"LevelSuccess", "LevelDefeat"});
    int failed = RunScript(Steps(R"([
        {"waitScreen": "MainUI", "timeout": 10}, {"seconds": 2},
        {"click": "MainUI/BottomLayer/Buttons/Start"}, {"waitScreen": "ChapterUI", "timeout": 5}, {"seconds": 0.5},
        {"click": "ChapterUI/ScrollView/Viewport/Content/ChapterItem/Item1"}, {"waitScreen": "LevelUI", "timeout": 5},
        {"seconds": 0.5},
        {"click": "LevelUI/Enter"}, {"waitScreen": "SceneUI", "timeout": 30},
        {"seconds": 4},
        {"autoplay": true},
        {"waitScreen": "SuccessUI", "timeout": 300},
        {"autoplay": false}, {"seconds": 1.5},
        {"click": "SuccessUI/Next"}, {"waitScreen": "SceneUI", "timeout": 30}, {"seconds": 5},
        {"click": "SceneUI/BottomLayer/Setting"}, {"waitScreen": "PauseUI", "timeout": 5}, {"seconds": 0.5},
        {"click": "PauseUI/Quit"}, {"waitScreen": "MainUI", "timeout": 30}
    ])"));
    EXPECT_EQ(failed, 0);
    ASSERT_FALSE(heard.empty());
    // The first event heard is the one that counts: level 2 starts later in the same script, and
    // whatever it might raise would come after the result of level 1.
    EXPECT_EQ(heard.front(), "LevelSuccess") << "level 1 is won by the autoplayer with this seed";
    EXPECT_GE(DataSystem::GetUser().GetInfo("hasPlayedLevel"), 1);
    EXPECT_EQ(DataSystem::GetRuntimeData<int>("selectLevel"), 2) << "Next went on to level 2";
    EXPECT_EQ(CCGame::gameState(), GameState::BEGIN) << "back at the main menu";
    EXPECT_GT(DataSystem::GetUser().GetInfo("coin"), 0) << "the win paid coins";
}

TEST_F(WholeLoopTest, SignInFromTheMainMenuPaysTodaysReward) {
    StartGame();
    // The main menu must be open before the balance is read, so that the figure is taken after
    // start-up and before the sign-in click.
    ASSERT_TRUE(RunUntil([] { return ScreenOpen("MainUI"); }, 10));
    int coinsBefore = DataSystem::GetUser().GetInfo("coin");
    int failed = RunScript(Steps(R"([
        {"seconds": 2}, {"click": "MainUI/BottomLayer/SignIn"}, {"waitScreen": "SignInUI", "timeout": 5},
        {"seconds": 0.5}, {"click": "SignInUI/Sign"}, {"waitScreen": "ExchangeOkUI", "timeout": 5}
    ])"));
    EXPECT_EQ(failed, 0);
    auto signs = DataSystem::GetUser().GetSignInfo();
    // The entries are summed as flags, so a single 1 among zeros gives 1. The sum shows that
    // exactly one day was marked, whichever position it holds.
    int signed_ = 0;
    for (int s : signs) signed_ += s;
    EXPECT_EQ(signed_, 1) << "today is marked";
    EXPECT_GT(DataSystem::GetUser().GetInfo("coin"), coinsBefore);
}

TEST_F(WholeLoopTest, BuyCoinsWithGoldInTheShop) {
    StartGame();
    ASSERT_TRUE(RunUntil([] { return ScreenOpen("MainUI"); }, 10));
    CCUser& user = DataSystem::GetUser();
    // The gold is set directly on the user, so the purchase does not depend on first earning any
    // in play.
    user.SetInfo("gold", 100);
    const CCMap* coins = DataSystem::GetDataTable("coinInfo");
    ASSERT_NE(coins, nullptr);
    CCMap offer = coins->QueryMap("coin1");
    // This guards the setup: an offer priced above the 100 gold just granted would stop the test
    // here, before the script tries to buy it.
    ASSERT_LE(offer.GetInt("price"), 100);
    int failed = RunScript(Steps(R"([
        {"seconds": 2}, {"click": "MainUI/BottomLayer/Buttons/Shop"}, {"waitScreen": "ShopUI", "timeout": 5},
        {"seconds": 0.5}, {"click": "ShopUI/CoinContent/Offer1/Button"}, {"waitScreen": "ExchangeOkUI", "timeout": 5}
    ])"));
    EXPECT_EQ(failed, 0);
    // With a price of 30, for example, the gold left must be exactly 70. The coin check below
    // compares the whole balance with the reward, so it relies on the player owning no coins
    // before the purchase.
    EXPECT_EQ(user.GetInfo("gold"), 100 - offer.GetInt("price"));
    EXPECT_EQ(user.GetInfo("coin"), offer.GetInt("reward"));
}

namespace {
// Runs the executable headless and returns its standard output.
std::string RunGameProcess(const std::string& args) {
    // The command goes through a shell, which drops standard error and splits the arguments at
    // spaces.
    std::string cmd = std::string(FIZZ_GAME_EXE) + " " + args + " 2>/dev/null";
    std::string out;
    // If the process cannot be started, the result is an empty string, which the caller notices
    // because no result line is found in it.
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}
// Searching backwards from position 0 can match only at the start of a line, so "Level 1:" further
// along a line does not count. The first match wins, and an empty string means there was none.
std::string ResultLine(const std::string& out) {
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Level 1:", 0) == 0) return line;
    return "";
}
}  // namespace

// Each run gets its own data directory, so nothing saved by the first can influence the second,
// and the seed is what they share.
TEST(AutoplayProcess, LevelOneEndsOnItsEndScreenAndTheSameSeedRepeats) {
    testsupport::TempDir dir;
    std::string common = "--headless --no-audio --level 1 --autoplay --seed 11 --dump-state ";
    std::string a = RunGameProcess(common + (dir.path() / "a.json").string() + " --data-dir " +
                                   (dir.path() / "d1").string());
    std::string b = RunGameProcess(common + (dir.path() / "b.json").string() + " --data-dir " +
                                   (dir.path() / "d2").string());
    std::string ra = ResultLine(a), rb = ResultLine(b);
    ASSERT_FALSE(ra.empty()) << a;
    // Either outcome is accepted here; the end screen expected further down is derived from it, so
    // a defeat must show DefeatUI.
    EXPECT_TRUE(ra.find("LevelSuccess") != std::string::npos || ra.find("LevelDefeat") != std::string::npos)
        << ra;
    EXPECT_EQ(ra, rb) << "the same seed gives the same result";
    std::ifstream in(dir.path() / "a.json");
    std::stringstream ss;
    ss << in.rdbuf();
    auto state = eng::Json::parse(ss.str());
    std::string screen = ra.find("LevelSuccess") != std::string::npos ? "SuccessUI" : "DefeatUI";
    auto open = state["openScreens"];
    EXPECT_NE(std::find(open.begin(), open.end(), screen), open.end()) << state.dump();
    EXPECT_TRUE(state.contains("level")) << "the level's records are in the dump";
}
