/*
 * Checks the game's state changes by recording everything they trigger in one list and comparing
 * it with an expected sequence. The fixture subscribes to the state messages, filters the log and
 * installs stub services, all writing to that list, so the tests verify order as well as
 * occurrence. Tests call Take to discard earlier events before the operation they examine. CCGame
 * and TimerSystem are used through static calls, so within a test each operation starts from the
 * state the previous one left.
 */
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "framework/cc_game.h"
#include "framework/msg_system.h"
#include "framework/timer_system.h"
#include "fw_support.h"

namespace {

// Indexed by the numeric GameState value, so the order must follow the enum. The same names are
// the message keys the fixture subscribes to.
const char* const kStateNames[] = {"Undefined",    "GameLaunch", "GameReady",    "GameBegin",
                                   "LevelStart",   "LevelPause", "LevelResume",  "LevelDefeat",
                                   "LevelSuccess", "LevelStop",  "LevelRestart", "LevelExit"};

TEST(CCGameStateNameTest, EveryValueHasItsAnnouncedName) {
    for (int v = 0; v <= 11; ++v)
        EXPECT_EQ(CCGame::GetStateName(static_cast<GameState>(v)), kStateNames[v]) << v;
    // The values just outside 0..11 fall back to the name of value 0 instead of reading past a
    // table.
    EXPECT_EQ(CCGame::GetStateName(static_cast<GameState>(12)), "Undefined");
    EXPECT_EQ(CCGame::GetStateName(static_cast<GameState>(-1)), "Undefined");
}

/// Records every state announcement, the log lines and the service steps, in one sequence.
class CCGameTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The listeners and the log sink must be in place before SetServices below, or the
        // "Undefined" announcement would be missed.
        for (const char* name : kStateNames)
            MsgSystem::Add(
                name, Callback([this, name](const Args&) { events.push_back(std::string("msg:") + name); }));
        eng::Log::SetSink([this](eng::LogLevel, std::string_view line) {
            std::string l(line);
            // Cuts off whatever precedes "GAME " but keeps the tail, which is why expected log
            // entries end in "</color>". Other log lines are ignored.
            if (l.find("GAME ") != std::string::npos) events.push_back("log:" + l.substr(l.find("GAME ")));
        });
        CCGame::Services s;
        s.init = [this] { events.push_back("svc:init"); };
        s.launchServices = [this] { events.push_back("svc:launch"); };
        s.beginServices = [this] { events.push_back("svc:begin"); };
        // The suffix makes a reloading switch distinct, so Start and Next can be told apart in the
        // list.
        s.switchSceneWithMask = [this](const std::string& name, bool reload) {
            events.push_back("svc:switch " + name + (reload ? " reload" : ""));
        };
        CCGame::SetServices(s);  // first use: announces "Undefined"
    }
    void TearDown() override {
        // The sink captures this fixture, so it has to go before the fixture does.
        eng::Log::SetSink({});
        EngineTest::TearDown();
    }
    // Moves the events out and leaves the list empty, so each call returns only what happened
    // since the last one.
    std::vector<std::string> Take() { return std::exchange(events, {}); }

    std::vector<std::string> events;
};

// No operation is run here: the values come from the SetServices call in SetUp.
TEST_F(CCGameTest, FirstUseSetsFrameRateAndSleepAndAnnouncesUndefined) {
    EXPECT_EQ(Take(), std::vector<std::string>{"msg:Undefined"});
    EXPECT_EQ(eng::Application::targetFrameRate(), 60);
    EXPECT_EQ(eng::Screen::sleepTimeout(), -1);
    EXPECT_EQ(CCGame::gameState(), GameState::OFFLINE);
    EXPECT_FALSE(CCGame::IsRunning());
    EXPECT_FALSE(CCGame::IsPlaying());
}

TEST_F(CCGameTest, LaunchRunsTheStartUpChain) {
    Take();
    CCGame::Launch();
    // One call passes through launch, ready and begin. Each stage logs, then announces, then runs
    // its service; ready has none.
    EXPECT_EQ(Take(), (std::vector<std::string>{"log:GAME LAUNCH...</color>", "msg:GameLaunch", "svc:launch",
                                                "log:GAME READY...</color>", "msg:GameReady",
                                                "log:GAME BEGIN...</color>", "msg:GameBegin", "svc:begin"}));
    EXPECT_EQ(CCGame::gameState(), GameState::BEGIN);
    EXPECT_TRUE(CCGame::IsRunning());
    EXPECT_EQ(TimerSystem::selectedTimer(), TimerType::MAIN);
}

TEST_F(CCGameTest, RestartAnnouncesRestartThenStartAndSwitchesSceneOnce) {
    CCGame::Launch();
    CCGame::Start();
    CCGame::Pause();
    // Gives the level group a timer, so that finding no group after Restart proves it was dropped.
    TimerSystem::Add(TimerType::GAME, 1, 5, Callback());
    Take();
    CCGame::Restart();
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"log:GAME RESTART...</color>", "msg:LevelRestart",
                                        "log:GAME START...</color>", "msg:LevelStart", "svc:switch Game"}));
    EXPECT_EQ(TimerSystem::GetGroup(TimerType::GAME), nullptr);  // level timers dropped
    EXPECT_EQ(TimerSystem::selectedTimer(), TimerType::GAME);
    EXPECT_TRUE(CCGame::IsPlaying());
}

TEST_F(CCGameTest, ListenersRunBeforeTheTimerStep) {
    CCGame::Launch();
    TimerType seen = TimerType::NONE;
    // Reads the selected group during the announcement. It is still MAIN there and becomes GAME
    // only later in Start, so a LevelStart listener can't rely on the level timers being selected.
    MsgSystem::Add("LevelStart", Callback([&](const Args&) { seen = TimerSystem::selectedTimer(); }));
    CCGame::Start();
    EXPECT_EQ(seen, TimerType::MAIN);
    EXPECT_EQ(TimerSystem::selectedTimer(), TimerType::GAME);
}

TEST_F(CCGameTest, EachOperationLogsAnnouncesAndRunsItsSteps) {
    struct Case {
        void (*op)();
        const char* log;
        const char* announced;
        GameState state;
        TimerType selected;  // the selected timer group afterwards
        bool dropsGameTimers;
        const char* sceneSwitch;  // null: no switch
    };
    // The rows run in this order on one game, so the selected group can come from an earlier row:
    // Success leaves GAME as Resume set it. Resume logs its own line but announces LevelStart and
    // switches no scene, while Next differs from Start by its reload.
    const Case cases[] = {
        {&CCGame::Start, "GAME START...", "LevelStart", GameState::START, TimerType::GAME, false,
         "svc:switch Game"},
        {&CCGame::Pause, "GAME PAUSE...", "LevelPause", GameState::PAUSE, TimerType::NONE, false, nullptr},
        {&CCGame::Resume, "GAME RESUME...", "LevelStart", GameState::START, TimerType::GAME, false, nullptr},
        {&CCGame::Success, "GAME SUCCESS...", "LevelSuccess", GameState::SUCCESS, TimerType::GAME, true,
         nullptr},
        {&CCGame::Next, "GAME START...", "LevelStart", GameState::START, TimerType::GAME, false,
         "svc:switch Game reload"},
        {&CCGame::Defeat, "GAME DEFEAT...", "LevelDefeat", GameState::DEFEAT, TimerType::GAME, true, nullptr},
        {&CCGame::Stop, "GAME STOP...", "LevelStop", GameState::STOP, TimerType::GAME, true, nullptr},
        {&CCGame::Exit, "GAME Exit...", "LevelExit", GameState::EXIT, TimerType::GAME, true,
         "svc:switch Main"},
        {&CCGame::Begin, "GAME BEGIN...", "GameBegin", GameState::BEGIN, TimerType::MAIN, false, "svc:begin"},
    };
    CCGame::Launch();
    for (const Case& c : cases) {
        // Every row needs a level timer beforehand. Success drops the group, for example, and
        // without a new timer Next would find none although it is expected to keep it.
        TimerSystem::Add(TimerType::GAME, 0, 100, Callback());
        Take();
        c.op();
        std::vector<std::string> expected{std::string("log:") + c.log + "</color>",
                                          std::string("msg:") + c.announced};
        if (c.sceneSwitch) expected.push_back(c.sceneSwitch);
        EXPECT_EQ(Take(), expected) << c.log;
        EXPECT_EQ(CCGame::gameState(), c.state) << c.log;
        EXPECT_EQ(TimerSystem::selectedTimer(), c.selected) << c.log;
        EXPECT_EQ(TimerSystem::GetGroup(TimerType::GAME) == nullptr, c.dropsGameTimers) << c.log;
        EXPECT_EQ(CCGame::IsPlaying(), c.state == GameState::START) << c.log;
    }
}

TEST_F(CCGameTest, InitRunsTheInstalledStartUpAndEmptyServicesAreSkipped) {
    Take();
    CCGame::Init();
    EXPECT_EQ(Take(), std::vector<std::string>{"svc:init"});
    // Clears the services, so the calls below must pass over the empty steps and still reach
    // START.
    CCGame::SetServices({});
    CCGame::Init();
    CCGame::Launch();
    CCGame::Start();
    EXPECT_EQ(CCGame::gameState(), GameState::START);
}

}  // namespace
