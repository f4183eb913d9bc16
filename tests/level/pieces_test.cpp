// The pieces: ball numbers and sprites, chocolate pairs, the jar's catcher, AutoDestroy.
#include "engine/ui/image.h"
#include "level/auto_destroy.h"
#include "level/chocolate.h"
#include "level/fruit.h"
#include "level_fixture.h"

namespace leveltest {
namespace {

TEST(BallNames, NumToString) {
    const std::pair<int, const char*> cases[] = {
        {2, "2"}, {512, "512"}, {999, "999"}, {1024, "1K"}, {2048, "2K"}};
    for (auto [n, text] : cases) EXPECT_EQ(Ball::NumToString(n), text) << n;
}

class PiecesTest : public LevelTest {
  protected:
    void SetUp() override {
        LevelTest::SetUp();
        StartEmptyLevel(1);
        ASSERT_NE(level->ccScene(), nullptr);
    }
    static std::string SpriteName(const std::shared_ptr<ISceneObject>& obj) {
        auto* image = obj->GetNode()->GetComponent<eng::Image>();
        return image && image->sprite ? image->sprite->name : "";
    }
};

TEST_F(PiecesTest, PiecesShowTheirSpritesAndLiveOnTheBallLayer) {
    BallPtr ball = PlaceBall(1024, {0, 0});
    EXPECT_EQ(SpriteName(ball), "1K");
    ball->CombineTo(2048);
    EXPECT_EQ(SpriteName(ball), "2K");
    EXPECT_EQ(ball->GetNode()->parent(), level->ccScene()->GetRootByLayerName(LayerName::BALL));
    EXPECT_EQ(ball->GetNode()->tag(), "Ball");
    EXPECT_EQ(ball->GetNode()->GetComponent<BallRefer>()->GetBall(), ball);

    for (int kind : {2, 3, 4}) {
        auto fruit = Place(SceneObjType::FRUIT, kind, {-2.0f + kind, 2});
        EXPECT_EQ(SpriteName(fruit), "radish" + std::to_string(kind));
        EXPECT_EQ(fruit->GetNode()->parent(), level->ccScene()->GetRootByLayerName(LayerName::BALL));
    }
    // A name the sprite table lacks leaves the picture as it was.
    ball->SetSprite(3);
    EXPECT_EQ(SpriteName(ball), "2K");
}

TEST_F(PiecesTest, ChocolatePairWaitsForThePlayThenExplodes) {
    eng::Physics2D::SetGravity({0, -15});
    LevelManagerTestAccess::SetGate(*level, LevelInputState::READY);  // the first fill is still pouring in
    level->ccScene()->SetTemp("chocolate", 2);
    // A stack on the floor: chocolate, chocolate, a 4; another 4 beside the lower chocolate.
    auto a = Place(SceneObjType::CHOCOLATE, 2, {0, -4.17f});
    auto b = Place(SceneObjType::CHOCOLATE, 2, {0, -3.03f});
    BallPtr onTop = PlaceBall(4, {0, -1.89f});
    BallPtr beside = PlaceBall(4, {1.17f, -4.17f});
    BallPtr away = PlaceBall(4, {-2.5f, -4.1f});
    Seconds(1.0f);
    auto registered = [&](const std::shared_ptr<ISceneObject>& c) {
        return level->ccScene()->GetObj(SceneObjType::CHOCOLATE, c->EntityId()) == c;
    };
    EXPECT_TRUE(registered(a));
    EXPECT_TRUE(registered(b));

    level->ReceiveInput();
    Frames(3);
    EXPECT_FALSE(registered(a));
    EXPECT_FALSE(registered(b));
    EXPECT_EQ(level->ccScene()->GetTemp("chocolate"), 0);
    Seconds(0.1f);
    // The blast grades up what lies within 1.3 of the chocolate that went off: one of the two.
    EXPECT_EQ(onTop->number + beside->number, 4 + 8);
    EXPECT_EQ(away->number, 4);
}

TEST_F(PiecesTest, ChocolateIgnoresEverythingButChocolate) {
    eng::Physics2D::SetGravity({0, -15});
    auto choc = Place(SceneObjType::CHOCOLATE, 2, {0, -4.15f});
    PlaceBall(2, {1.14f, -4.15f});
    Seconds(0.5f);
    EXPECT_EQ(level->ccScene()->GetObj(SceneObjType::CHOCOLATE, choc->EntityId()), choc);
    EXPECT_FALSE(choc->GetNode()->GetComponent<ObjRefer>()->isTriggered);
}

TEST_F(PiecesTest, JarFloorCatchesFruitOnlyOnceThePlayHasBegun) {
    eng::Physics2D::SetGravity({0, -15});
    StartLevel(1);  // a fresh level whose first fill is pouring in
    auto* bottom =
        eng::SceneManager::FindNode("Level/Container/BFORE/Jar/Bottom")->GetComponent<eng::Collider2D>();
    // Off for as long as the first fill pours in (about three seconds), on a frame after.
    int frames = 0;
    for (; frames < 600 && level->inputState() == LevelInputState::READY; ++frames) {
        EXPECT_FALSE(bottom->enabled());
        Frames(1);
    }
    EXPECT_GT(frames, 60);
    ASSERT_NE(level->inputState(), LevelInputState::READY) << "the first fill ends";
    Frames(1);
    EXPECT_TRUE(bottom->enabled());
}

TEST_F(PiecesTest, CaughtFruitFliesToTheTargetAndGoesBack) {
    auto fruit = std::dynamic_pointer_cast<Fruit>(Place(SceneObjType::FRUIT, 3, {0, -2}));
    eng::Node* target = level->ccScene()->GetRootByLayerName(LayerName::BALL)->Find("TargetPos");
    ASSERT_NE(target, nullptr);
    fruit->Bomb();
    EXPECT_EQ(fruit->targetPos.get(), target);
    EXPECT_FALSE(fruit->collider()->enabled());
    Seconds(0.3f);
    EXPECT_LT(fruit->GetNode()->localScale().x, 1.0f);
    Seconds(0.4f);
    EXPECT_EQ(level->ccScene()->GetObj(SceneObjType::FRUIT, fruit->EntityId()), nullptr);
    EXPECT_FALSE(fruit->GetNode()->activeSelf());

    fruit->GetNode()->GetComponent<FruitRefer>()->isTriggered = true;
    fruit->Init();  // placed again: whole, catchable and solid
    EXPECT_TRUE(fruit->GetNode()->activeSelf());
    EXPECT_EQ(fruit->GetNode()->localScale().x, 1.0f);
    EXPECT_TRUE(fruit->collider()->enabled());
    EXPECT_FALSE(fruit->GetNode()->GetComponent<FruitRefer>()->isTriggered);
}

TEST_F(PiecesTest, AutoDestroyRemovesItsNodeAfterTheDelay) {
    eng::Node* timed = eng::Node::Create("Timed");
    timed->AddComponent<AutoDestroy>()->delayTime = 0.5f;
    eng::Node* forever = eng::Node::Create("Forever");
    forever->AddComponent<AutoDestroy>()->delayTime = 0;
    eng::Node* early = eng::Node::Create("Early");
    early->AddComponent<AutoDestroy>()->delayTime = 0.5f;
    auto h1 = timed->handle(), h2 = forever->handle(), h3 = early->handle();
    Frames(2);
    eng::Node::Destroy(early);  // gone first: the pending destruction goes with it
    Seconds(0.3f);
    EXPECT_TRUE(h1);
    Seconds(0.4f);
    EXPECT_FALSE(h1);
    EXPECT_TRUE(h2);
    EXPECT_FALSE(h3);
}

}  // namespace
}  // namespace leveltest
