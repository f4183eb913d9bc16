// The level's result: the success and defeat paths, the remaining-step conversion, what is saved
// and the coin reward.
#include <fstream>

#include "data/cc_user.h"
#include "engine/core/prefs.h"
#include "engine/physics/collider2d.h"
#include "engine/ui/text.h"
#include "framework/cc_config.h"
#include "framework/msg_system.h"
#include "level/fruit.h"
#include "level_fixture.h"

namespace leveltest {
namespace {

class ResultTest : public LevelTest {
  protected:
    int Temp(const char* key) const { return level->ccScene()->GetTemp(key); }
    /// The player record as the data folder holds it now ({} when never saved).
    CCMap SavedUser() const {
        std::ifstream in(eng::Prefs::FilePath());
        if (!in) return {};
        eng::Json file = eng::Json::parse(in, nullptr, false);
        if (!file.is_object() || !file.contains("curUser")) return {};
        const eng::Json& v = file["curUser"];
        std::string text = v.is_string() ? v.get<std::string>() : v.value("value", std::string("{}"));
        return CCMap::Parse(text);
    }
    /// Balls far apart on a weightless board, so no explosion reaches another ball.
    std::vector<BallPtr> Scatter(int number, int count) {
        std::vector<BallPtr> out;
        for (int i = 0; i < count; ++i)
            out.push_back(PlaceBall(number, {-2.6f + 1.75f * (i % 4), 2.5f - 1.7f * (i / 4)}));
        return out;
    }
    void RunUntilEnd(float maxSeconds) {
        for (int f = 0; f < maxSeconds * 60 && level->resultStep() != ResultStep::END; ++f)
            eng::Engine::RunFrame();
    }
};

TEST_F(ResultTest, ScoreTargetWinsThenEveryRemainingStepExplodesABall) {
    OverrideLevelRecord(1, {{"score", 800}, {"step", 4}});
    StartEmptyLevel(1);
    ASSERT_NE(level->ccScene(), nullptr);
    std::vector<std::string> states;
    for (const char* s : {"LevelSuccess", "LevelDefeat"})
        MsgSystem::Add(s, Callback([&states, s](const Args&) { states.push_back(s); }));
    Scatter(4, 8);
    auto link = Row(2, 2, {-1, -4.1f});
    level->ccScene()->SetTemp("score", 700);
    Drag(link);  // +200: the target is reached with three steps left

    Seconds(0.5f);
    EXPECT_EQ(level->resultStep(), ResultStep::STEP);
    eng::Node* banner = level->funncyPannelPool()->FirstActive();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->Find("Label")->GetComponent<eng::Text>()->text(), "Complete All Tasks!");

    RunUntilEnd(30);
    ASSERT_EQ(level->resultStep(), ResultStep::END);
    EXPECT_EQ(Temp("step"), 4);  // every remaining step was used by a conversion
    EXPECT_EQ(states, std::vector<std::string>{"LevelSuccess"});
    EXPECT_EQ(CCGame::gameState(), GameState::SUCCESS);
    // Three balls became 2048 and exploded: 3 x 2048 on top of the merge, plus the grades.
    EXPECT_GE(Temp("score"), 900 + 3 * 2048);

    const int score = Temp("score");
    CCMap saved = SavedUser();
    EXPECT_EQ(saved.GetInt("level1score"), score);
    EXPECT_EQ(saved.GetInt("score"), score);
    EXPECT_EQ(saved.GetInt("hasPlayedLevel"), 1);
    EXPECT_EQ(DataSystem::GetRuntimeData<int>("selectLevel"), 2);
}

TEST_F(ResultTest, CollectTargetWinsWhenEveryCountMatchesAndAFruitCountsOnce) {
    OverrideLevelRecord(1, {{"score", 1000000}, {"task2", 3}, {"task3", 0}, {"task4", 0}});
    StartEmptyLevel(1);
    ASSERT_NE(level->ccScene(), nullptr);
    level->ccScene()->SetTemp("targetType", 1);
    Scatter(4, 4);
    eng::Collider2D* bottom =
        eng::SceneManager::FindNode("Level/Container/BFORE/Jar/Bottom")->GetComponent<eng::Collider2D>();
    ASSERT_NE(bottom, nullptr);
    ASSERT_EQ(bottom->node()->tag(), "Trigger");

    for (int i = 0; i < 3; ++i) {
        auto fruit =
            std::dynamic_pointer_cast<Fruit>(Place(SceneObjType::FRUIT, 2, {-2.0f + 2.0f * i, -4.1f}));
        ASSERT_NE(fruit, nullptr);
        auto* refer = fruit->GetNode()->GetComponent<FruitRefer>();
        refer->OnTriggerEnter2D(bottom);
        refer->OnTriggerEnter2D(bottom);  // a second contact in the same step
        EXPECT_EQ(Temp("task2get"), i + 1);
        if (i < 2) {
            Seconds(0.5f);
            EXPECT_EQ(level->resultStep(), ResultStep::NONE);
        }
    }
    Seconds(1.0f);
    EXPECT_EQ(level->resultStep(), ResultStep::STEP);
}

TEST_F(ResultTest, CollectTargetNeedsExactCounts) {
    OverrideLevelRecord(1, {{"task2", 3}, {"task3", 0}, {"task4", 1}});
    StartEmptyLevel(1);
    level->ccScene()->SetTemp("targetType", 1);
    level->ccScene()->SetTemp("task2get", 3);
    EXPECT_FALSE(level->CheckLevelResult());
    level->ccScene()->SetTemp("task4get", 1);
    EXPECT_TRUE(level->CheckLevelResult());
    level->ccScene()->SetTemp("task3get", 1);  // more than asked of a kind is not a match
    EXPECT_FALSE(level->CheckLevelResult());
}

TEST_F(ResultTest, OutOfStepsShowsTheBannerAndEndsWithoutSaving) {
    OverrideLevelRecord(1, {{"score", 1000000}, {"step", 1}});
    StartEmptyLevel(1);
    auto link = Row(8, 2, {0, -3});
    Drag(link);
    Seconds(0.6f);
    EXPECT_EQ(level->resultStep(), ResultStep::DEFEAT);
    EXPECT_EQ(level->funncyPannelPool()->FirstActive()->Find("Label")->GetComponent<eng::Text>()->text(),
              "Out Of Moves!");
    RunUntilEnd(10);
    EXPECT_EQ(level->resultStep(), ResultStep::END);
    EXPECT_EQ(CCGame::gameState(), GameState::DEFEAT);
    EXPECT_EQ(SavedUser().GetInt("hasPlayedLevel"), 0);
    EXPECT_EQ(SavedUser().GetInt("level1score"), 0);
    EXPECT_EQ(DataSystem::GetRuntimeData<int>("selectLevel"), 1);
    level->StartEventPipeLine();  // once the game is over nothing more runs
    EXPECT_EQ(level->eventPipeLineCount(), 0);
}

TEST_F(ResultTest, WinningTheLastLevelUnlocksNothingFurther) {
    StartEmptyLevel(200);
    ASSERT_NE(level->ccScene(), nullptr);
    level->ccScene()->SetTemp("score", 123);
    level->LevelSuccess();
    EXPECT_EQ(level->resultStep(), ResultStep::END);
    EXPECT_EQ(DataSystem::GetUser().GetInfo("hasPlayedLevel"), 200);
    EXPECT_EQ(DataSystem::GetRuntimeData<int>("selectLevel"), 200);
    level->LevelSuccess();  // a second call records nothing again
    EXPECT_EQ(SavedUser().GetInt("level200score"), 123);
}

TEST_F(ResultTest, RewardAndPayingIt) {
    OverrideLevelRecord(1, {{"reward", 10}});
    StartEmptyLevel(1);
    struct Case {
        float score, target;
        int reward;
    };
    // The cases agree with a base of 10, plus 10 times score over target, plus 10 for each whole
    // target reached, with the fraction dropped. 2500 of 1000 gives 10 + 25 + 20 = 55. One point
    // short of the target gives 10 + 9.99, cut to 19, against 30 for reaching it.
    for (Case c : {Case{2500, 1000, 55}, Case{999, 1000, 19}, Case{1000, 1000, 30}, Case{0, 1000, 10}})
        EXPECT_EQ(level->GetReward(c.score, c.target), c.reward) << c.score << " of " << c.target;

    // The balance is read first, so the check holds for any starting amount.
    const int coins = DataSystem::GetUser().GetInfo("coin");
    level->PayReward(55);
    EXPECT_EQ(DataSystem::GetUser().GetInfo("coin"), coins + 55);
    EXPECT_EQ(SavedUser().GetInt("coin"), coins + 55);  // on disk at once
}

TEST_F(ResultTest, AMissingLevelRecordGoesBackToTheMenu) {
    AssetLib::dataSources()["sceneInfo"].Delete("level7");
    StartLevel(7);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->ccScene(), nullptr);
    EXPECT_EQ(Logged("缺少关卡配置信息:level7"), 1);
    EXPECT_EQ(CCGame::gameState(), GameState::EXIT);
    bool tipShown = false;
    std::vector<eng::Text*> texts;
    GuiSystem::TipHelper()->GetComponentsInChildren(texts);
    for (auto* t : texts)
        tipShown = tipShown || (t->text() == "Level not found" && t->node()->activeInHierarchy());
    EXPECT_TRUE(tipShown);
    // Nothing after set-up may trip over the missing registry.
    level->OnTouchStart(Touch({270, 480, 0}));
    level->OnTouchEnd({});
    level->StartEventPipeLine();
    Seconds(1.0f);
    EXPECT_EQ(level->GetReward(100, 100), 1);
}

TEST_F(ResultTest, AnUnreadableLevelRecordIsReportedWithItsFault) {
    OverrideLevelRecord(3, {{"step", "twenty"}});
    StartLevel(3);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->ccScene(), nullptr);
    EXPECT_EQ(Logged("配置信息解析错误:level3错误码:"), 1);
    EXPECT_EQ(CCGame::gameState(), GameState::EXIT);
}

// Values out of range are refused at load, naming the level and the field, as a missing record
// is: ball powers past 2048 would overflow the ball numbers.
struct OutOfRange {
    const char* field;
    // 64 bits wide because the score case, 4294967296, is 2 to the power 32. Cut to 32 bits it
    // would become 0 and test another value.
    int64_t value;
};
class LevelRecordRange : public ResultTest, public ::testing::WithParamInterface<OutOfRange> {};

TEST_P(LevelRecordRange, IsRefusedNamingTheField) {
    const OutOfRange c = GetParam();
    OverrideLevelRecord(4, {{c.field, c.value}});
    StartLevel(4);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->ccScene(), nullptr);
    EXPECT_EQ(Logged(std::string("配置信息解析错误:level4错误码:\"") + c.field + "\" is " +
                     std::to_string(c.value)),
              1);
    EXPECT_EQ(CCGame::gameState(), GameState::EXIT);
}

// The ball powers are tried beyond both ends: 40 and 60 are too high, 0 and 1 too low.
INSTANTIATE_TEST_SUITE_P(Fields, LevelRecordRange,
                         ::testing::Values(OutOfRange{"minBallPower", 40}, OutOfRange{"maxBallPower", 60},
                                           OutOfRange{"minBallPower", 0}, OutOfRange{"maxBallPower", 1},
                                           OutOfRange{"step", 0}, OutOfRange{"score", 4294967296},
                                           OutOfRange{"reward", -1}, OutOfRange{"task3", 100000}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so a minus sign is spelled out: reward -1 becomes
                             // reward_minus1. The value is part of the name because minBallPower
                             // and maxBallPower appear twice and names must be unique.
                             return std::string(info.param.field) + "_" +
                                    (info.param.value < 0 ? "minus" + std::to_string(-info.param.value)
                                                          : std::to_string(info.param.value));
                         });

// What the level keeps beyond one controller (the active one, the score-up badges on the tip
// layer, the balancer's switch for the second chance) ends with the run: the next run of the
// engine in the same process starts as the first did.
TEST_F(ResultTest, TheLevelsSharedStateEndsWithTheRun) {
    StartLevel(1);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(LevelManager::scoreUpPool(), nullptr);
    LevelManager::SetContinueOffered(false);
    eng::Engine::Shutdown();
    EXPECT_EQ(LevelManager::GetInstance(), nullptr);
    EXPECT_EQ(LevelManager::scoreUpPool(), nullptr);
    EXPECT_TRUE(LevelManager::ContinueOffered());
    SetUp();  // the fixture's TearDown ends this second run
}

}  // namespace
}  // namespace leveltest
