/*
 * Checks CCScene, which sets up sorted layer nodes under a level's Container and registers the
 * pieces it places there. AddObj takes a piece from the pool of its kind, initialises it, gives it
 * an id from one shared counter and files it by kind; RemoveObj drops the entry and returns the
 * piece to its pool. The pools get their templates from factories registered for the whole
 * process, so the fixture installs them before a scene is made and removes them afterwards. Init
 * has to run before objects are added, whereas info values can be read without it.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/ui/canvas.h"
#include "framework/cc_scene.h"
#include "framework/cs_extensions.h"
#include "fw_support.h"

namespace {

/// A level piece standing in for balls, chocolate and fruit.
class Piece : public eng::Component, public CCSceneObject {
  public:
    int firstUses = 0, reuses = 0, recycles = 0;
    // -1 marks values never set, so a 0 seen in a test must have come from SetPlacement.
    int ballType = -1, number = -1;
    void OnFirstUse() override { ++firstUses; }
    void OnReuse() override { ++reuses; }
    void OnRecycle() override { ++recycles; }
    void SetPlacement(int type, int n) override {
        ballType = type;
        number = n;
    }
    // Joins the two bases: the scene positions a piece through this call, and the node comes from
    // the component side.
    eng::Node* GetNode() const override { return node(); }
};

Piece* AsPiece(const std::shared_ptr<ISceneObject>& o) {
    return dynamic_cast<Piece*>(o.get());
}

class CCSceneTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng::ComponentRegistry::Register<Piece>("Piece");
        level = eng::Node::Create("LevelManager");
        container = eng::Node::Create("Container", level);
        // The templates live outside Container, so pool instances do not add to the child count
        // that the layer test checks.
        templates = eng::Node::Create("Templates");
        for (SceneObjType t : {SceneObjType::BALL, SceneObjType::CHOCOLATE, SceneObjType::FRUIT}) {
            // The kind is captured by value because the loop variable is gone when the factory
            // runs; this is needed to reach the fixture's templates node.
            CCScene::RegisterObjectFactory(t, [this, t]() -> std::shared_ptr<ISceneObject> {
                eng::Node* n = eng::Node::Create(CSExtensions::EnumToString(t), templates);
                return ShareComponent(static_cast<Piece*>(n->AddComponentByName("Piece")));
            });
        }
    }
    void TearDown() override {
        // The factories are the process's, and these ones point into this test.
        for (SceneObjType t : {SceneObjType::BALL, SceneObjType::CHOCOLATE, SceneObjType::FRUIT})
            CCScene::RegisterObjectFactory(t, nullptr);
        // Comes last, after the factories holding this fixture's pointer have been replaced by
        // null.
        EngineTest::TearDown();
    }
    std::unique_ptr<CCScene> MakeScene() {
        auto scene =
            std::make_unique<CCScene>(std::make_shared<CCMap>(CCMap::Parse(R"({"step":20})")), level);
        // Builds the layers and the pools, so each scene handed to a test is ready for AddObj.
        scene->Init();
        return scene;
    }
    eng::Node* level = nullptr;
    eng::Node* container = nullptr;
    eng::Node* templates = nullptr;
};

TEST_F(CCSceneTest, LayerRootsAreReusedOrCreatedAndSorted) {
    // Made before the scene so that Init finds a layer node already in place and has to adopt it.
    eng::Node* existingBall = eng::Node::Create("BALL", container);
    auto scene = MakeScene();
    // Seven layer roots in all: the BALL node from above and six that Init creates.
    EXPECT_EQ(container->childCount(), 7u);
    for (const auto& e : EnumTraits<LayerName>::entries) {
        eng::Node* root = scene->GetRootByLayerName(e.value);
        ASSERT_NE(root, nullptr) << e.name;
        EXPECT_EQ(root->name(), e.name);
        EXPECT_EQ(root->parent(), container);
        EXPECT_TRUE(root->hasRect());
        auto* canvas = root->GetComponent<eng::Canvas>();
        ASSERT_NE(canvas, nullptr) << e.name;
        EXPECT_TRUE(canvas->overrideSorting);
        // The enum value itself is the sorting order, so renumbering LayerName changes what is
        // drawn on top.
        EXPECT_EQ(canvas->sortingOrder, static_cast<int>(e.value));
    }
    EXPECT_EQ(scene->GetRootByLayerName(LayerName::BALL), existingBall);
    eng::Node* fore = scene->GetRootByLayerName(LayerName::FORE);
    // Anchors from 0 to 1 with zero offsets stretch the layer over its whole parent.
    EXPECT_EQ(fore->rect().anchorMin, (eng::Vec2{0, 0}));
    EXPECT_EQ(fore->rect().anchorMax, (eng::Vec2{1, 1}));
    EXPECT_EQ(fore->offsetMin(), (eng::Vec2{0, 0}));
    EXPECT_EQ(fore->offsetMax(), (eng::Vec2{0, 0}));

    EXPECT_EQ(scene->GetLayerRoot(SceneObjType::BALL), existingBall);
    // FRUIT gets no layer root of its own here and goes straight under the level node.
    EXPECT_EQ(scene->GetLayerRoot(SceneObjType::FRUIT), level);
    EXPECT_EQ(scene->GetInfo("step"), 20);
}

TEST_F(CCSceneTest, AMissingContainerStopsTheSetUp) {
    eng::Node* bare = eng::Node::Create("Bare");
    CCScene scene(nullptr, bare);
    EXPECT_THROW(scene.Init(), std::runtime_error);
    CCScene record(nullptr, nullptr);  // a data-only scene is never initialised
    EXPECT_EQ(record.GetInfo("anything"), 0);
}

TEST_F(CCSceneTest, IdsCountUpAcrossKindsAndObjectsArePlaced) {
    auto scene = MakeScene();
    auto b1 = scene->AddObj(SceneObjType::BALL, {10, 20, 0}, 1, 8);
    auto c2 = scene->AddObj(SceneObjType::CHOCOLATE, {0, 0, 0}, 0, 0);
    EXPECT_EQ(scene->AddObj(SceneObjType::BLOCK, {}, 0, 0), nullptr);  // no pool; the id is spent
    // The refused BLOCK used up number 3, so this ball is BALL4 and not BALL3.
    auto b4 = scene->AddObj(SceneObjType::BALL, {5, 5, 0}, 0, 16);
    auto f5 = scene->AddObj(SceneObjType::FRUIT, {}, 0, 0);
    ASSERT_TRUE(b1 && c2 && b4 && f5);
    EXPECT_EQ(b1->EntityId(), "BALL1");
    EXPECT_EQ(c2->EntityId(), "CHOCOLATE2");
    EXPECT_EQ(b4->EntityId(), "BALL4");
    EXPECT_EQ(f5->EntityId(), "FRUIT5");
    EXPECT_EQ(f5->GetSceneObjType(), SceneObjType::FRUIT);

    EXPECT_EQ(AsPiece(b1)->number, 8);
    EXPECT_EQ(AsPiece(b1)->ballType, 1);
    EXPECT_EQ(b1->GetNode()->localPosition(), (eng::Vec3{10, 20, 0}));
    EXPECT_EQ(AsPiece(b1)->reuses, 1);  // Init on a pooled object is its reuse

    EXPECT_EQ(scene->GetObj(SceneObjType::BALL, "BALL4"), b4);
    // The id exists, but under CHOCOLATE; a lookup searches the given kind alone.
    EXPECT_EQ(scene->GetObj(SceneObjType::BALL, "CHOCOLATE2"), nullptr);
    EXPECT_EQ(scene->GetObjsOfType(SceneObjType::BALL)->size(), 2u);
    // A kind without objects gives an empty collection, not null.
    EXPECT_TRUE(scene->GetObjsOfType(SceneObjType::BLOCK)->empty());
}

TEST_F(CCSceneTest, WithAllBallsInUseTheOldestIsTakenBackAndItsOldEntryDropped) {
    auto scene = MakeScene();
    std::vector<std::shared_ptr<ISceneObject>> balls;
    for (int i = 0; i < 30; ++i) balls.push_back(scene->AddObj(SceneObjType::BALL, {}, 0, 2));
    // Pointers in a set drop duplicates, so a size of 30 proves that no ball was handed out twice.
    std::set<ISceneObject*> distinct;
    for (auto& b : balls) distinct.insert(b.get());
    EXPECT_EQ(distinct.size(), 30u);

    Piece* oldest = AsPiece(balls[0]);
    // Filling the pool and the first AddObj already moved these counters, so the checks compare
    // against the values just before the 31st ball.
    const int recycles = oldest->recycles, reuses = oldest->reuses;
    auto again = scene->AddObj(SceneObjType::BALL, {}, 0, 64);
    EXPECT_EQ(again, balls[0]);
    EXPECT_EQ(oldest->recycles, recycles + 1);
    EXPECT_EQ(oldest->reuses, reuses + 2);  // once in the pool, once by the registry
    EXPECT_EQ(again->EntityId(), "BALL31");
    EXPECT_EQ(oldest->number, 64);
    // The recycled piece is now filed as BALL31. Its old entry has to go, or one piece would be
    // listed twice and the count would be 31.
    EXPECT_EQ(scene->GetObj(SceneObjType::BALL, "BALL1"), nullptr);
    EXPECT_EQ(scene->GetObjsOfType(SceneObjType::BALL)->size(), 30u);
}

TEST_F(CCSceneTest, ChocolateAndFruitPoolsGrowOnePerExtraPiece) {
    auto scene = MakeScene();
    EXPECT_EQ(scene->chocolatePool()->IdleCount(), 1u);
    EXPECT_EQ(scene->fruitPool()->IdleCount(), 10u);
    // The first piece uses up the single idle one and the next two each make the pool grow by one.
    for (int i = 0; i < 3; ++i) scene->AddObj(SceneObjType::CHOCOLATE, {}, 0, 0);
    EXPECT_EQ(scene->chocolatePool()->ActiveCount(), 3u);
    EXPECT_EQ(scene->GetObjsOfType(SceneObjType::CHOCOLATE)->size(), 3u);
}

TEST_F(CCSceneTest, RemovedObjectsGoBackToTheirPoolOnce) {
    auto scene = MakeScene();
    auto fruit = scene->AddObj(SceneObjType::FRUIT, {}, 0, 0);
    const int recycles = AsPiece(fruit)->recycles;
    scene->RemoveObj(fruit);
    EXPECT_EQ(AsPiece(fruit)->recycles, recycles + 1);
    // The piece keeps its id after removal, which lets the test ask for it; just the registry
    // entry is gone.
    EXPECT_EQ(scene->GetObj(SceneObjType::FRUIT, fruit->EntityId()), nullptr);
    EXPECT_EQ(scene->fruitPool()->ActiveCount(), 0u);
    scene->RemoveObj(fruit);  // not registered any more: nothing happens
    EXPECT_EQ(AsPiece(fruit)->recycles, recycles + 1);
}

TEST(CCSceneFactoryTest, WithoutFactoriesNothingIsMadeAndTheGapIsLogged) {
    // A plain test without the fixture, which would register the factories that must be absent
    // here. The engine is therefore started and shut down by hand.
    eng::Engine::InitForTests();
    eng::Node* level = eng::Node::Create("LevelManager");
    eng::Node::Create("Container", level);
    LogCapture log;
    CCScene scene(nullptr, level);
    scene.Init();
    // A kind without a factory is reported and skipped, and Init still completes. AddObj then has
    // no pool to draw from and gives null.
    EXPECT_TRUE(log.Has("CCScene: no object factory for BALL"));
    EXPECT_EQ(scene.AddObj(SceneObjType::BALL, {}, 0, 2), nullptr);
    eng::Engine::Shutdown();
}

}  // namespace
