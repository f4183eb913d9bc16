/*
 * Exercises two pools: CCPool, which keeps shared reusable objects, and CCNodePool, which keeps
 * scene nodes and switches them active or inactive. Both start from a template, hand instances out
 * with Add and take them back with Put or Clear. The PoolScaleType passed to Add decides what
 * happens when nothing is idle: null, one more instance, or the oldest one in use. Spark counts
 * its hooks so that creation, reuse and recycling can be told apart. The node tests need a running
 * engine, and they run a frame after destroying nodes before they look for the effect.
 */
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "framework/cc_pool.h"
#include "framework/timer_system.h"
#include "fw_support.h"

namespace {

/// A plain pooled object that counts its hooks.
struct Spark : CCStaticObject {
    int firstUses = 0, reuses = 0, recycles = 0;
    void OnFirstUse() override { ++firstUses; }
    void OnReuse() override { ++reuses; }
    void OnRecycle() override { ++recycles; }
    // The pool grows a plain object through this call, so it must return a fresh instance with its
    // counters at zero, not a copy of this one.
    std::shared_ptr<IReuseObject> CreateSibling() const override { return std::make_shared<Spark>(); }
};

Spark* AsSpark(const CCPool::Item& item) {
    // Gives null when the item is null or not a Spark, so callers pass items they already know to
    // be present.
    return dynamic_cast<Spark*>(item.get());
}

TEST(CCPoolTest, APoolHoldsChildNumInstancesAndAtLeastItsTemplate) {
    // Counts below 1 still leave the template in the pool: -1, 0 and 1 all give one instance, 5
    // gives five.
    for (int childNum : {-1, 0, 1, 5}) {
        auto model = std::make_shared<Spark>();
        CCPool pool(model, childNum);
        EXPECT_EQ(pool.IdleCount(), static_cast<size_t>(std::max(childNum, 1))) << childNum;
        EXPECT_EQ(pool.ActiveCount(), 0u);
        EXPECT_EQ(pool.FirstIdle(), model);  // the template is the first instance
        EXPECT_EQ(model->firstUses, 1);
        // Filling the pool initialises an instance and then recycles it into the idle list, so the
        // recycle counter stands at 1 before anybody has used it.
        EXPECT_EQ(model->recycles, 1);
        EXPECT_EQ(AsSpark(pool.LastIdle())->firstUses, 1);
    }
}

TEST(CCPoolTest, WhatAddGivesWhenNothingIsIdle) {
    auto model = std::make_shared<Spark>();
    CCPool pool(model, 2);
    auto a = pool.Add(PoolScaleType::STATIC);
    auto b = pool.Add(PoolScaleType::STATIC);
    EXPECT_EQ(a, model);
    // Both instances are out and STATIC neither grows nor takes one back, so the caller must
    // expect null.
    EXPECT_EQ(pool.Add(PoolScaleType::STATIC), nullptr);
    EXPECT_EQ(pool.ActiveCount(), 2u);

    // SCALEUP: one new instance per Add, and the pool never shrinks.
    auto c = pool.Add(PoolScaleType::SCALEUP);
    auto d = pool.Add(PoolScaleType::SCALEUP);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, d);
    EXPECT_EQ(pool.ActiveCount(), 4u);
    EXPECT_EQ(AsSpark(c)->firstUses, 1);
    // Two original instances and two added by SCALEUP all go back, which makes four idle; the
    // extra ones are kept.
    for (const auto& x : {a, b, c, d}) pool.Put(x);
    EXPECT_EQ(pool.IdleCount(), 4u);

    // RECYCLE: the oldest in use is taken back (OnRecycle), initialised again (OnReuse) and moved
    // to the end of the in-use list.
    CCPool ring(std::make_shared<Spark>(), 3);
    auto r1 = ring.Add(PoolScaleType::RECYCLE);
    auto r2 = ring.Add(PoolScaleType::RECYCLE);
    auto r3 = ring.Add(PoolScaleType::RECYCLE);
    auto again = ring.Add(PoolScaleType::RECYCLE);
    EXPECT_EQ(again, r1);
    // One recycle from filling the pool and one from being taken back. The single reuse comes from
    // the forced return, since handing out an idle instance does not call OnReuse.
    EXPECT_EQ(AsSpark(r1)->recycles, 2);
    EXPECT_EQ(AsSpark(r1)->reuses, 1);
    EXPECT_EQ(ring.FirstActive(), r2);
    EXPECT_EQ(ring.LastActive(), r1);
    // The list is now r2, r3, r1. Taking from the end picks r1 again and puts it back at the end,
    // so r2 stays first.
    EXPECT_EQ(ring.Add(PoolScaleType::RECYCLE, {}, 1), r1);  // direction 1: the newest
    EXPECT_EQ(ring.FirstActive(), r2);
    (void)r3;
}

TEST(CCPoolTest, PutClearAndRelease) {
    auto model = std::make_shared<Spark>();
    CCPool pool(model, 3);
    auto a = pool.Add(PoolScaleType::STATIC);
    auto b = pool.Add(PoolScaleType::STATIC);
    pool.Put(a);
    pool.Put(a);  // already idle: listed once, no second hook
    EXPECT_EQ(pool.IdleCount(), 2u);
    EXPECT_EQ(AsSpark(a)->recycles, 2);  // once when made, once when put back
    EXPECT_EQ(pool.LastIdle(), a);

    // Taken before Clear so that the comparison shows the hook count standing still, whatever it
    // was.
    const int recyclesBefore = AsSpark(b)->recycles;
    pool.Clear();  // in use after idle, no hooks
    EXPECT_EQ(pool.ActiveCount(), 0u);
    EXPECT_EQ(pool.LastIdle(), b);
    EXPECT_EQ(AsSpark(b)->recycles, recyclesBefore);

    pool.Release();
    EXPECT_EQ(pool.IdleCount() + pool.ActiveCount(), 0u);
    // Release drops the template from the lists as well, so nothing is left to hand out.
    EXPECT_EQ(pool.Add(PoolScaleType::STATIC), nullptr);
}

/// A pooled component; its node is cloned when the pool grows.
class Bubble : public eng::Component, public CCStaticObject {
  public:
    int firstUses = 0;
    void OnFirstUse() override { ++firstUses; }
};

class CCPoolEngineTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // AddComponentByName finds the type by this name, so the registration has to come before
        // AddBubble.
        eng::ComponentRegistry::Register<Bubble>("Bubble");
    }
    static Bubble* AddBubble(eng::Node* n) { return static_cast<Bubble*>(n->AddComponentByName("Bubble")); }
};

TEST_F(CCPoolEngineTest, AComponentTemplateGrowsByCloningItsNode) {
    eng::Node* layer = eng::Node::Create("Layer");
    eng::Node* tpl = eng::Node::Create("Bubble", layer);
    auto* bubble = AddBubble(tpl);
    // The template counts as one of the three, so two clones are made and the layer ends up with
    // three children.
    CCPool pool(ShareComponent(bubble), 3);
    ASSERT_EQ(pool.IdleCount(), 3u);
    EXPECT_EQ(layer->childCount(), 3u);  // the clones sit beside the template
    std::vector<Bubble*> seen;
    for (int i = 0; i < 3; ++i) {
        // The cast goes from the pool's item type to the component, and it gives null if a clone
        // came without its Bubble.
        auto* b = dynamic_cast<Bubble*>(pool.Add(PoolScaleType::STATIC).get());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->firstUses, 1);
        seen.push_back(b);
    }
    // The first Add gives the template itself; the second and third must be clones with their own
    // nodes.
    EXPECT_NE(seen[1]->node(), tpl);
    EXPECT_NE(seen[1], seen[2]);
}

TEST_F(CCPoolEngineTest, InstancesWhoseNodesAreGoneAreForgotten) {
    eng::Node* tpl = eng::Node::Create("Bubble");
    CCPool pool(ShareComponent(AddBubble(tpl)), 1);
    auto inUse = pool.Add(PoolScaleType::STATIC);
    eng::Node::Destroy(tpl);
    // The destruction has to pass through a frame before the pool is asked again. The shared item
    // in inUse still exists, but the pool no longer counts it.
    eng::Engine::RunFrame();
    EXPECT_EQ(pool.ActiveCount(), 0u);

    EXPECT_EQ(pool.model(), nullptr);
    EXPECT_EQ(pool.Add(PoolScaleType::SCALEUP), nullptr);  // cannot clone a template that is gone

    // Capturing starts here so that the list holds the line of the RECYCLE call alone; the SCALEUP
    // call before it would otherwise be able to add to it.
    LogCapture log;
    EXPECT_EQ(pool.Add(PoolScaleType::RECYCLE), nullptr);
    EXPECT_EQ(log.lines,
              std::vector<std::string>{ErrorLine("Actived pool is empty.Nothing can be recycled")});
}

class CCNodePoolTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        parent = eng::Node::Create("Effects");
        tpl = eng::Node::Create("Pop", parent);
    }
    eng::Node* parent = nullptr;
    eng::Node* tpl = nullptr;
};

TEST_F(CCNodePoolTest, ThePoolStartsWithItsTemplateInactive) {
    for (int childNum : {0, 1, 4}) {
        // A new template per round, because a pool takes over its node and switches it off.
        eng::Node* t = eng::Node::Create("T", parent);
        CCNodePool pool(t, childNum);
        EXPECT_EQ(pool.IdleCount(), static_cast<size_t>(std::max(childNum, 1))) << childNum;
        EXPECT_EQ(pool.FirstIdle(), t);
        EXPECT_FALSE(t->activeSelf());
        EXPECT_FALSE(pool.LastIdle()->activeSelf());
        EXPECT_EQ(pool.LastIdle()->parent(), parent);
    }
}

TEST_F(CCNodePoolTest, RecycleTakesTheOldestNodeInUseAndMovesItToTheEnd) {
    CCNodePool pool(tpl, 6);
    std::vector<eng::Node*> used;
    // Six Adds use up the six idle nodes without any recycling, so used[0] is the oldest when the
    // seventh comes.
    for (int i = 0; i < 6; ++i) used.push_back(pool.Add(PoolScaleType::RECYCLE, {float(i), 0}));
    for (eng::Node* n : used) EXPECT_TRUE(n->activeSelf());
    eng::Node* seventh = pool.Add(PoolScaleType::RECYCLE, {50, 60});
    EXPECT_EQ(seventh, used[0]);
    EXPECT_TRUE(seventh->activeSelf());
    EXPECT_EQ(seventh->localPosition(), (eng::Vec3{50, 60, 0}));
    EXPECT_EQ(pool.LastActive(), used[0]);
    EXPECT_EQ(pool.FirstActive(), used[1]);
    EXPECT_EQ(pool.ActiveCount(), 6u);

    EXPECT_EQ(pool.Add(PoolScaleType::STATIC), nullptr);
    // The same full pool gives null for STATIC and a seventh node for SCALEUP: the rule belongs to
    // the call, not to the pool.
    EXPECT_NE(pool.Add(PoolScaleType::SCALEUP), nullptr);
    EXPECT_EQ(pool.ActiveCount(), 7u);
}

TEST_F(CCNodePoolTest, ANodeGoesBackByItselfAfterItsTimeOfLevelTime) {
    CCNodePool pool(tpl, 1);
    TimerSystem::RunGameTimer();
    eng::Node* pop = pool.Add(PoolScaleType::RECYCLE, {}, 0.6f);
    // Three ticks count, the twenty during the pause do not, and three more follow after it. The
    // 0.6 therefore runs out on the sixth counted tick.
    for (int i = 0; i < 3; ++i) TimerSystem::MainLoop();
    TimerSystem::PauseRuntimeTimer();
    for (int i = 0; i < 20; ++i) TimerSystem::MainLoop();
    EXPECT_TRUE(pop->activeSelf());  // frozen during pause
    TimerSystem::RunGameTimer();
    TimerSystem::MainLoop();
    TimerSystem::MainLoop();
    EXPECT_TRUE(pop->activeSelf());
    TimerSystem::MainLoop();  // the sixth tick of level time
    EXPECT_FALSE(pop->activeSelf());
    EXPECT_EQ(pool.IdleCount(), 1u);
    EXPECT_EQ(pool.ActiveCount(), 0u);
}

TEST_F(CCNodePoolTest, APendingReturnOutlivingItsPoolIsHarmless) {
    auto pool = std::make_unique<CCNodePool>(tpl, 1);
    TimerSystem::RunGameTimer();
    pool->Add(PoolScaleType::RECYCLE, {}, 0.1f);
    pool.reset();
    TimerSystem::MainLoop();  // the timer fires into a pool that is gone
    // Still active, because the late return found no pool and left the node alone.
    EXPECT_TRUE(tpl->activeSelf());
}

TEST_F(CCNodePoolTest, ClearPutsNodesBackNewestFirst) {
    CCNodePool pool(tpl, 3);
    pool.Add(PoolScaleType::STATIC);
    pool.Add(PoolScaleType::STATIC);
    eng::Node* last = pool.Add(PoolScaleType::STATIC);
    pool.Clear();
    EXPECT_EQ(pool.ActiveCount(), 0u);
    // Idle nodes are handed out from the front. Clear puts the newest back first, so the node
    // added last is the next one given.
    EXPECT_EQ(pool.Add(PoolScaleType::STATIC), last);
}

TEST_F(CCNodePoolTest, PutIgnoresWhatIsNotANodeAndNodesAlreadyIdle) {
    CCNodePool pool(tpl, 2);
    eng::Node* n = pool.Add(PoolScaleType::STATIC);
    // Put takes loose arguments as a timer would pass them: none at all, a number and an empty
    // handle must each leave the active node where it is.
    pool.Put(Args{});
    pool.Put(Args{42});
    pool.Put(Args{eng::Handle<eng::Node>()});
    EXPECT_EQ(pool.ActiveCount(), 1u);
    pool.Put(Args{n->handle()});
    pool.Put(Args{n->handle()});  // by its user and again by a late automatic return
    EXPECT_EQ(pool.IdleCount(), 2u);
    EXPECT_FALSE(n->activeSelf());
}

TEST_F(CCNodePoolTest, ReleaseDestroysEveryNode) {
    CCNodePool pool(tpl, 3);
    // Handles are kept instead of pointers because they turn false once their node is destroyed,
    // while a pointer would dangle.
    eng::Handle<eng::Node> inUse = pool.Add(PoolScaleType::STATIC)->handle();
    eng::Handle<eng::Node> idle = pool.FirstIdle()->handle();
    pool.Release();
    eng::Engine::RunFrame();
    EXPECT_FALSE(inUse);
    EXPECT_FALSE(idle);
    EXPECT_EQ(parent->childCount(), 0u);
}

}  // namespace
