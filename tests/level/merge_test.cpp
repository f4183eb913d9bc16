// The release and the event pipeline: merges, line triggers, bombs, primes and the energy bonus.
#include "framework/cc_config.h"
#include "framework/msg_system.h"
#include "level_fixture.h"

namespace leveltest {
namespace {

class MergeTest : public LevelTest {
  protected:
    void SetUp() override {
        LevelTest::SetUp();
        OverrideLevelRecord(1, {{"score", 1000000}});  // no merge here reaches the target
        StartEmptyLevel(1);
        ASSERT_NE(level, nullptr);
        ASSERT_NE(level->ccScene(), nullptr);
    }
    int Temp(const char* key) const { return level->ccScene()->GetTemp(key); }
    int LiveTriggers() const {
        int n = 0;
        for (auto& [node, live] : ActiveTriggers()) n += live;
        return n;
    }
};

TEST_F(MergeTest, TwoBallReleaseScoresFillsEnergyAndSpendsAStep) {
    auto link = Row(2, 2, {-1, -3});
    Drag(link);
    EXPECT_EQ(Temp("score"), 200);
    EXPECT_EQ(Temp("energy"), 25);
    EXPECT_EQ(Temp("step"), 1);
    EXPECT_EQ(Temp("lostBallCount"), 1);
    EXPECT_EQ(LiveTriggers(), 0);
    EXPECT_TRUE(level->selectBalls().empty());
    EXPECT_FALSE(level->scorePanel()->activeSelf());
    EXPECT_EQ(level->inputState(), LevelInputState::DISABLE);  // the pipeline took over at once
    EXPECT_EQ(link[1]->number, 2);                             // the number comes with the others

    Seconds(0.35f);
    EXPECT_EQ(link[1]->number, 4);
    EXPECT_FALSE(Registered(link[0]));
    EXPECT_TRUE(Registered(link[1]));

    Seconds(0.3f);  // the pipeline's only pass is over: the board refills and input opens
    EXPECT_EQ(level->inputState(), LevelInputState::START);
    EXPECT_EQ(Temp("lostBallCount"), 0);
}

TEST_F(MergeTest, LongLinksFireLiveLineTriggersOnTheSurvivor) {
    struct Case {
        int length, triggers;
    };
    for (Case c : {Case{3, 1}, Case{4, 1}, Case{5, 2}}) {
        SCOPED_TRACE("link of " + std::to_string(c.length));
        ClearPieces();
        level->ReceiveInput();
        auto link = Row(8, c.length, {-2.5f, -2});
        Drag(link);
        EXPECT_EQ(LiveTriggers(), c.triggers);
        for (auto& [node, live] : ActiveTriggers())
            EXPECT_NEAR(node->position().x, link.back()->GetNode()->position().x, 1e-4);
        Seconds(1.5f);
        level->triggerPool()->Clear();
    }
}

TEST_F(MergeTest, LineTriggerKnocksOutTheFirstBallItTouchesButNeverTheSurvivor) {
    auto link = Row(4, 3, {-3, -2});
    BallPtr onLine = PlaceBall(64, {2.5f, -2});
    Drag(link);
    const int scoreAfterMerge = Temp("score");
    Frames(3);  // a physics step delivers the trigger's contacts
    EXPECT_FALSE(Registered(onLine));
    EXPECT_TRUE(Registered(link.back()));
    EXPECT_EQ(Temp("score"), scoreAfterMerge + 64);
    EXPECT_EQ(Temp("lostBallCount"), 2 + 1);
    EXPECT_EQ(LiveTriggers(), 0);  // gone after their first catch
    EXPECT_TRUE(level->TriggerbombBalls().empty());
}

TEST_F(MergeTest, PipelineRunsBombsThenPrimesThenEnergy) {
    int passes = 0;
    MsgSystem::Add(CCConfig::MsgKey::UPDATE_LEVEL_SCORE, Callback([&](const Args&) { ++passes; }));
    BallPtr bomb = PlaceBall(8, {-2.5f, -4});
    BallPtr prime = PlaceBall(2048, {2.5f, 2});
    PlaceBall(2, {0, -1});
    PlaceBall(2, {-2.5f, 1});
    PlaceBall(2, {2.5f, -3});
    level->CachBomb(bomb);
    level->CachPrime(prime);
    level->ccScene()->SetTemp("energy", 120);

    level->StartEventPipeLine();
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(bomb->number, 16);  // first pass: the bomb grades its ball up
    EXPECT_TRUE(Registered(prime));
    EXPECT_EQ(Temp("score"), 16);

    Seconds(0.45f);
    EXPECT_EQ(passes, 2);
    EXPECT_FALSE(Registered(prime));  // second pass: the 2048 explodes
    EXPECT_EQ(Temp("score"), 16 + 2048);
    EXPECT_EQ(Temp("energy"), 120);

    Seconds(0.4f);
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(Temp("energy"), 20);  // third pass: the energy bonus, the surplus stays
}

TEST_F(MergeTest, FullEnergyDoublesThreeBallsAndKeepsTheSurplus) {
    std::vector<BallPtr> others;
    for (int i = 0; i < 5; ++i) others.push_back(PlaceBall(64, {-2.5f + 1.3f * i, 1.5f}));
    level->ccScene()->SetTemp("energy", 115);
    level->StartEventPipeLine();
    EXPECT_EQ(Temp("energy"), 15);
    Seconds(1.0f);  // the points fly from the energy bar to their balls
    int doubled = 0;
    for (auto& b : others) doubled += b->number == 128;
    EXPECT_EQ(doubled, 3);
    EXPECT_EQ(Temp("score"), 3 * 128);
}

TEST_F(MergeTest, AMergeThatFillsTheBarStartsTheEnergyBonusAtOnce) {
    auto link = Row(2, 2, {-3, -4});
    std::vector<BallPtr> others;
    for (int i = 0; i < 5; ++i) others.push_back(PlaceBall(64, {-2.5f + 1.3f * i, 1.5f}));
    level->ccScene()->SetTemp("energy", 90);
    Drag(link);
    EXPECT_EQ(Temp("energy"), 15);  // 90 + 25, less the bar's 100 in the release's first pass
    Seconds(1.0f);
    int doubled = link[1]->number == 8;  // the survivor (4 after its merge) may be picked
    for (auto& b : others) doubled += b->number == 128;
    // The absorbed ball is still on the board during the first pass and may be picked; it is
    // off the board by the time its point arrives, so it stays as it was.
    EXPECT_GE(doubled, 2);
    EXPECT_LE(doubled, 3);
}

TEST_F(MergeTest, A2048ExplodesAtTheNextPipelineAndGradesItsNeighbours) {
    auto link = Row(1024, 3, {-1.15f, -3});
    BallPtr neighbour = PlaceBall(4, {1.15f, -3 + 1.2f});  // above the survivor, off the line trigger
    BallPtr far = PlaceBall(4, {-2.5f, 2.5f});
    Drag(link);
    Seconds(0.35f);
    BallPtr survivor = link.back();
    EXPECT_EQ(survivor->number, 2048);
    ASSERT_EQ(level->primeBalls().size(), 1u);  // queued; the release's pipeline had already passed
    EXPECT_TRUE(Registered(survivor));
    Seconds(1.0f);
    EXPECT_TRUE(Registered(survivor));

    const int before = Temp("score");
    level->StartEventPipeLine();  // the next merge's pipeline
    EXPECT_FALSE(Registered(survivor));
    EXPECT_EQ(Temp("score"), before + 2048);
    EXPECT_EQ(neighbour->number, 4);
    Seconds(0.45f);
    EXPECT_EQ(neighbour->number, 8);
    EXPECT_EQ(far->number, 4);
}

TEST_F(MergeTest, BombQueuesAndRemoval) {
    BallPtr centre = PlaceBall(8, {0, 0});
    BallPtr near = PlaceBall(8, {1.0f, 0});
    BallPtr outside = PlaceBall(8, {0, 2.0f});
    level->GenerateBombs(centre.get(), CCConfig::BombRange);
    level->GenerateBombs(centre.get(), CCConfig::BombRange);
    EXPECT_EQ(level->bombBalls(), (std::vector<BallPtr>{near, near}));  // duplicates are kept
    level->CachBomb(outside);
    level->CachBomb(outside);
    EXPECT_EQ(level->bombBalls().size(), 3u);

    level->combineManager()->ballCounter[8] = 3;
    level->RemoveBalls({near});
    EXPECT_EQ(level->bombBalls(), (std::vector<BallPtr>{outside}));
    EXPECT_FALSE(Registered(near));
    EXPECT_EQ(level->combineManager()->ballCounter[8], 2);  // knocked-out balls leave the spawn count
    level->RemoveBall(outside);
    EXPECT_TRUE(level->bombBalls().empty());
    EXPECT_EQ(level->combineManager()->ballCounter[8], 2);  // a plain removal does not
}

TEST_F(MergeTest, GradeUpStopsAt2048AndStillScores) {
    BallPtr a = PlaceBall(1024, {-2, 0});
    BallPtr b = PlaceBall(2048, {2, 0});
    a->GradeUp(1);
    EXPECT_EQ(a->number, 2048);
    EXPECT_EQ(level->primeBalls(), (std::vector<BallPtr>{a}));
    level->ccScene()->SetTemp("scoreUpNumber", 2);  // multiplier x4
    const int before = Temp("score");
    b->GradeUp(1);
    EXPECT_EQ(b->number, 2048);
    EXPECT_EQ(Temp("score"), before + 2048 * 4);
}

TEST_F(MergeTest, ScoreMultiplierFollowsTheScoreUps) {
    BallPtr b = PlaceBall(2, {0, 0});
    const int multipliers[] = {1, 2, 4, 6, 8};
    for (int m = 0; m <= 4; ++m) {
        level->ccScene()->SetTemp("scoreUpNumber", m);
        const int before = Temp("score");
        EXPECT_EQ(level->AddScore(b.get(), 10), before + 10 * multipliers[m]) << m;
    }
    level->ccScene()->SetTemp("scoreUpNumber", 0);
    EXPECT_EQ(level->StartScoreUp(), 1);
    EXPECT_EQ(level->GetScoreUpNumber(), 1);
}

}  // namespace
}  // namespace leveltest
