// Feedback effects: pop words, the banner, pooled effects with timed returns, and the wind.
#include "engine/anim/skeleton_animation.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"
#include "level_fixture.h"

namespace leveltest {
namespace {

class EffectsTest : public LevelTest {
  protected:
    void SetUp() override {
        LevelTest::SetUp();
        StartEmptyLevel(1);
        ASSERT_NE(level->ccScene(), nullptr);
    }
};

// The word follows the link's length: 3 or 4 balls nice, 5 or 6 great, 7 and more wonderful (the
// argument is the balls swallowed, one less than the link).
TEST_F(EffectsTest, PopWordsPraiseLongLinks) {
    const std::pair<int, const char*> cases[] = {
        {2, "nice"}, {3, "nice"}, {4, "great"}, {5, "great"}, {6, "wonderful"}};
    ASSERT_NE(level->popWordPool(), nullptr);
    level->TriggerPopWordsEffect(1);  // a link of two: nothing
    EXPECT_EQ(level->popWordPool()->ActiveCount(), 0u);
    for (auto [count, word] : cases) {
        level->TriggerPopWordsEffect(count);
        eng::Node* shown = level->popWordPool()->LastActive();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetComponent<eng::SkeletonAnimation>()->CurrentAnimation(0), word) << count;
        EXPECT_TRUE(shown->Find(word)->activeSelf());
    }
    EXPECT_EQ(level->popWordPool()->ActiveCount(), 3u);  // the pool of three took back the oldest
    Seconds(2.2f);
    EXPECT_EQ(level->popWordPool()->ActiveCount(), 0u);  // each goes back after two seconds
}

// The jolt follows the moment: none for a small merge, something for a long link, the full 7 px
// only for a 2048 or a bomb; where less motion is asked for, all of it is smaller and shorter.
TEST_F(EffectsTest, TheJoltScalesWithTheMergeAndLessMotionShortensIt) {
    auto biggest = [&](float pixels) {
        const eng::Vec3 rest = level->sceneCamera()->node()->position();
        level->ShakeScreen(pixels);
        float most = 0;
        int frames = 0;
        for (int f = 0; f < 30; ++f) {
            Frames(1);
            const float d = eng::Distance(level->sceneCamera()->node()->position(), rest);
            most = std::max(most, d);
            frames += d > 1e-6f;
        }
        // metres to screen pixels (960 high)
        return std::make_pair(most * 960.0f / (2.0f * level->sceneCamera()->orthographicSize), frames);
    };
    EXPECT_EQ(LevelManager::MergeJolt(3), 0);
    EXPECT_EQ(LevelManager::MergeJolt(5), 0);
    EXPECT_GT(LevelManager::MergeJolt(7), 0);
    EXPECT_GT(LevelManager::MergeJolt(10), LevelManager::MergeJolt(7));
    EXPECT_LT(LevelManager::MergeJolt(30), LevelManager::kMaxJoltPixels);
    EXPECT_EQ(biggest(LevelManager::MergeJolt(3)).first, 0) << "a small merge does not move the view";
    const auto longLink = biggest(LevelManager::MergeJolt(8));
    const auto full = biggest(LevelManager::kMaxJoltPixels);
    EXPECT_GT(longLink.first, 0.5f);
    EXPECT_LT(longLink.first, full.first);
    EXPECT_LE(full.first, LevelManager::kMaxJoltPixels + 0.01f);
    EXPECT_GT(full.first, 4.0f);

    LevelManager::SetReducedMotion(true);
    const auto calm = biggest(LevelManager::kMaxJoltPixels);
    EXPECT_LT(calm.first, full.first * 0.5f);
    EXPECT_LT(calm.second, full.second) << "and over fewer frames";
    LevelManager::SetReducedMotion(false);
}

TEST_F(EffectsTest, BannerSlidesThroughAndHandsItselfToTheCallback) {
    std::vector<eng::Node*> got;
    level->TriggerBannerWords("Out Of Moves!",
                              Callback([&](const Args& a) { got.push_back(ArgNode(a, 0)); }));
    eng::Node* banner = level->funncyPannelPool()->FirstActive();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->Find("Label")->GetComponent<eng::Text>()->text(), "Out Of Moves!");
    const float top = GuiSystem::GetScreenSize().y * 0.5f + 200;
    EXPECT_NEAR(banner->localPosition().y, 0.8f * top,
                1);  // placed above the top; the slide's first step ran
    Seconds(0.8f);
    EXPECT_NEAR(banner->localPosition().y, 0, 1);  // resting in the middle
    EXPECT_TRUE(got.empty());
    Seconds(1.5f);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], banner);
    EXPECT_NEAR(banner->localPosition().y, -top, 1);
    EXPECT_TRUE(banner->activeSelf());  // never returned to its pool
}

TEST_F(EffectsTest, EffectsGoBackToTheirPoolsAfterTheirTime) {
    level->ShowEffect(level->gradeEffectPool(), {1, 1, 0}, 0.6f);
    level->ShowEffect(level->bombEffectPool(), {-1, 1, 0}, 0);
    EXPECT_EQ(level->gradeEffectPool()->ActiveCount(), 1u);
    EXPECT_NEAR(level->gradeEffectPool()->LastActive()->position().x, 1, 1e-4);
    Seconds(0.8f);
    EXPECT_EQ(level->gradeEffectPool()->ActiveCount(), 0u);
    EXPECT_EQ(level->bombEffectPool()->ActiveCount(), 1u);  // the bomb item's blast has no timer
}

TEST_F(EffectsTest, WindStirsTheBoardForTwoSecondsThenOpensInput) {
    auto balls = Row(2, 4, {-2, -4.1f});
    level->ccScene()->SetTemp("step", 3);
    level->StartRoutine(level->Shake());
    EXPECT_EQ(level->inputState(), LevelInputState::DISABLE);
    Seconds(1.0f);
    EXPECT_EQ(level->windBallPool()->ActiveCount(), 10u);  // the pool of ten is recycling by now
    EXPECT_EQ(level->inputState(), LevelInputState::DISABLE);
    Seconds(1.1f);
    EXPECT_EQ(level->inputState(), LevelInputState::START);
    EXPECT_EQ(level->windBallPool()->ActiveCount(), 0u);
    EXPECT_EQ(level->ccScene()->GetTemp("step"), 3);  // no step, no score from the wind
    EXPECT_EQ(level->ccScene()->GetTemp("score"), 0);
    float moved = 0;
    for (auto& b : balls) moved = std::max(moved, b->GetNode()->position().y + 4.1f);
    EXPECT_GT(moved, 0.5f);  // the wind balls pushed the pieces up
}

// However hard the wind stirs a full jar, every piece stays inside the glass.
class WindTest : public LevelTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(WindTest, KeepsEveryPieceInTheJar) {
    StartLevel(2);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->ccScene(), nullptr);
    GuiSystem::Remove("TaskUI");
    eng::Random::Seed(GetParam());
    Seconds(4);  // the first fill is in
    float highest = -100, widest = 0;
    for (int round = 0; round < 3; ++round) {
        level->StartRoutine(level->Shake());
        for (int f = 0; f < 150; ++f) {
            Frames(1);
            for (SceneObjType t : {SceneObjType::BALL, SceneObjType::FRUIT, SceneObjType::CHOCOLATE})
                for (auto& [id, obj] : *level->ccScene()->GetObjsOfType(t)) {
                    const eng::Vec3 p = obj->GetNode()->position();
                    highest = std::max(highest, p.y);
                    widest = std::max(widest, std::abs(p.x));
                }
        }
    }
    EXPECT_LT(widest, 3.2f);
    EXPECT_LT(highest, 4.7f);
}

INSTANTIATE_TEST_SUITE_P(Seeds, WindTest, ::testing::Values(1u, 2u, 3u));

// What flies to and from the HUD is drawn over it by the effect camera, which looks at the board
// as the board camera does; the bursts on the board stay with the board camera, under the HUD.
// Nothing flies over a screen that covers the board.
TEST_F(EffectsTest, FlyingEffectsShowOverTheHudButNotOverACoveringScreen) {
    eng::Camera* board = level->sceneCamera();
    eng::Camera* over = level->effectCamera();
    ASSERT_NE(board, nullptr);
    ASSERT_NE(over, nullptr);
    EXPECT_GT(over->depth, GuiSystem::GetGuiCamera()->depth);
    EXPECT_FLOAT_EQ(over->orthographicSize, board->orthographicSize);
    struct Case {
        CCNodePool* pool;
        bool overHud;
    };
    for (const Case& c : {Case{level->scorePopPool(), true}, Case{level->pointPool(), true},
                          Case{level->moveEffectPool(), true}, Case{level->energyBurstEffectPool(), true},
                          Case{level->combineEffectPool(), false}, Case{level->gradeEffectPool(), false},
                          Case{level->bombEffectPool(), false}}) {
        ASSERT_NE(c.pool, nullptr);
        eng::Node* fx = level->ShowEffect(c.pool, {0, 0, 0}, 0.5f);
        ASSERT_NE(fx, nullptr);
        SCOPED_TRACE(fx->name());
        EXPECT_EQ(over->SeesLayer(fx->layer()), c.overHud);
        EXPECT_EQ(board->SeesLayer(fx->layer()), !c.overHud);
    }

    Frames(1);
    EXPECT_TRUE(over->enabled());
    ASSERT_NE(GuiSystem::Add("GuideUI"), nullptr);
    Frames(1);
    EXPECT_FALSE(over->enabled());
    GuiSystem::Remove("GuideUI");
    Seconds(1);
    EXPECT_TRUE(over->enabled());
}

TEST_F(EffectsTest, ScorePopsFlyToTheScore) {
    BallPtr b = PlaceBall(8, {0, -3});
    level->AddScore(b.get(), 8);
    ASSERT_EQ(level->scorePopPool()->ActiveCount(), 1u);
    Seconds(2.0f);
    EXPECT_EQ(level->scorePopPool()->ActiveCount(), 0u);
}

}  // namespace
}  // namespace leveltest
