// Set-up and spawning: the first fill, refills, and what the board starts with.
#include "framework/cc_config.h"
#include "level/fruit.h"
#include "level_fixture.h"

namespace leveltest {
namespace {

class SpawnTest : public LevelTest {};

TEST_F(SpawnTest, FirstFillPoursThirtyPiecesThenOpensInput) {
    StartLevel(1);
    ASSERT_NE(level->ccScene(), nullptr);
    EXPECT_EQ(level->curLevel(), 1);
    EXPECT_EQ(level->inputState(), LevelInputState::READY);
    Seconds(1.0f);
    EXPECT_EQ(level->inputState(), LevelInputState::READY);
    // Thirty pieces at 0.1 s: input opens three seconds in, as the last one lands.
    int frames = 0;
    while (level->inputState() == LevelInputState::READY && frames++ < 300) eng::Engine::RunFrame();
    EXPECT_NEAR(frames / 60.0f, 2.0f, 0.1f);
    EXPECT_EQ(level->inputState(), LevelInputState::START);
    CCScene& scene = *level->ccScene();
    const int balls = static_cast<int>(scene.GetObjsOfType(SceneObjType::BALL)->size());
    const int chocolates = static_cast<int>(scene.GetObjsOfType(SceneObjType::CHOCOLATE)->size());
    EXPECT_EQ(balls + chocolates, CCConfig::MaxBallCount);
    EXPECT_LE(chocolates, 2);
    EXPECT_EQ(scene.GetTemp("chocolate"), chocolates);
    EXPECT_TRUE(scene.GetObjsOfType(SceneObjType::FRUIT)->empty());  // a score level has no fruit
    int counted = 0;
    for (auto& [id, obj] : *scene.GetObjsOfType(SceneObjType::BALL)) {
        int n = std::static_pointer_cast<Ball>(obj)->number;
        EXPECT_TRUE(n == 2 || n == 4 || n == 8) << n;   // level 1 spawns 2^1 ... 2^3
        EXPECT_LT(obj->GetNode()->position().y, 4.5f);  // in the jar, or dropping in
    }
    for (auto& [n, c] : level->combineManager()->ballCounter) counted += c;
    EXPECT_EQ(counted, CCConfig::MaxBallCount);  // chocolate slots count their drawn number too
}

TEST_F(SpawnTest, PiecesEnterAtTheSpawnPointPushedIntoTheJar) {
    StartEmptyLevel(1);
    level->AddObj(SceneObjType::BALL, level->ccScene()->ballOriginPoint(), BallType::COMMON, 8);
    level->AddObj(SceneObjType::BISCUITS, level->ccScene()->ballOriginPoint(), BallType::COMMON,
                  8);  // not placed
    auto* table = level->ccScene()->GetObjsOfType(SceneObjType::BALL);
    ASSERT_EQ(table->size(), 1u);
    auto ball = std::static_pointer_cast<Ball>(table->begin()->second);
    Frames(3);
    eng::Vec2 v = ball->body()->velocity();
    EXPECT_LT(v.x, 0);
    EXPECT_LT(v.y, 0);
    EXPECT_NEAR(v.y / v.x, 300.0f / 800.0f, 0.02f);
}

TEST_F(SpawnTest, CollectLevelSpawnsFruitOfItsKindsOnly) {
    OverrideLevelRecord(1, {{"task2", 0}, {"task3", 6}, {"task4", 0}});
    StartEmptyLevel(1);
    level->ccScene()->SetTemp("task3", 6);
    level->StartRoutine(level->AddBalls(60, false));
    Seconds(7.0f);
    auto* fruit = level->ccScene()->GetObjsOfType(SceneObjType::FRUIT);
    EXPECT_GT(fruit->size(), 0u);
    for (auto& [id, obj] : *fruit) EXPECT_EQ(std::static_pointer_cast<Fruit>(obj)->number, 3);
    // Every fruit spawned is on the board or was caught at the jar's floor; no more than asked.
    const int spawned = 6 - level->ccScene()->GetTemp("task3");
    EXPECT_GT(spawned, 0);
    EXPECT_LE(spawned, 6);
    EXPECT_EQ(static_cast<int>(fruit->size()) + level->ccScene()->GetTemp("task3get"), spawned);
    EXPECT_EQ(level->ccScene()->GetTemp("fruitInGame"), static_cast<int>(fruit->size()));
    EXPECT_EQ(level->inputState(), LevelInputState::START);  // not asked to open, left as it was
}

TEST_F(SpawnTest, RefillsOpenInputOnlyWhilePlaying) {
    StartEmptyLevel(1);
    level->DisableInput();
    level->StartRoutine(level->AddBalls(0, true));
    EXPECT_EQ(level->inputState(), LevelInputState::DISABLE);  // nothing to spawn: ends at once

    CCGame::Pause();
    level->StartRoutine(level->AddBalls(2, true));
    Seconds(0.5f);
    EXPECT_EQ(
        CountBalls() + static_cast<int>(level->ccScene()->GetObjsOfType(SceneObjType::CHOCOLATE)->size()), 2);
    EXPECT_EQ(level->inputState(), LevelInputState::DISABLE);

    CCGame::Resume();
    level->StartRoutine(level->AddBalls(1, true));
    Seconds(0.3f);
    EXPECT_EQ(level->inputState(), LevelInputState::START);
}

TEST_F(SpawnTest, ASelectedLevelAbove200Plays200) {
    DataSystem::SetRuntimeData("selectLevel", 250);
    EXPECT_EQ(LevelManager::GetCurLevel(), 200);
    DataSystem::SetRuntimeData("selectLevel", 5);
    EXPECT_EQ(LevelManager::GetCurLevel(), 5);
    StartLevel(5);
    ASSERT_NE(level->ccScene(), nullptr);
    const CCMap record = AssetLib::FindData("sceneInfo")->QueryMap("level5");
    EXPECT_EQ(level->ccScene()->GetInfo("score"), record.GetInt("score"));
    EXPECT_EQ(level->ccScene()->GetInfo("step"), record.GetInt("step"));
    EXPECT_EQ(level->ccScene()->GetInfo<std::string>("detail"), record.Query<std::string>("detail"));
}

}  // namespace
}  // namespace leveltest

namespace leveltest {
namespace {

// With every pooled ball on the board, a new ball takes back the oldest one; the registry must
// list it once, under its new id, or the merge rules would see a ball twice.
TEST_F(SpawnTest, ABallTakenBackByItsPoolIsListedOnceUnderItsNewId) {
    StartEmptyLevel(1);
    std::vector<BallPtr> balls;
    for (int i = 0; i < 30; ++i) balls.push_back(PlaceBall(2, {-3 + 1.2f * (i % 6), -4 + 1.2f * (i / 6)}));
    ASSERT_EQ(CountBalls(), 30);
    const std::string oldId = balls.front()->EntityId();
    BallPtr extra = PlaceBall(64, {0, 3});
    EXPECT_EQ(extra, balls.front());
    EXPECT_EQ(CountBalls(), 30);
    EXPECT_EQ(level->ccScene()->GetObj(SceneObjType::BALL, oldId), nullptr);
    EXPECT_TRUE(Registered(extra));
    EXPECT_EQ(extra->number, 64);
    EXPECT_EQ(level->combineManager()->GetBallsUnderCrush(40).size(), 30u);
}

}  // namespace
}  // namespace leveltest
