/*
 * Checks line drawing through GraphicSystem, whose Add comes in two forms. One colour gives an
 * immediate line, while two colours and two widths give a line renderer shown as a picture over
 * the canvas. The drawers come from two pools, which the system registers through functions
 * supplied by the fixture and kept here in a map. The later tests release those pools, with and
 * without destroying the scene, and check that the next Add builds them again with nothing left
 * over.
 */
#include "presentation/graphic_system.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/raw_image.h"
#include "pres_support.h"
#include "presentation/gui_system.h"

namespace {

using namespace pres_test;

/// Stands in for the cache system: pools by name, released and dropped at a "scene switch".
class GraphicSystemTest : public PresentationTest {
  protected:
    void SetUp() override {
        PresentationTest::SetUp();
        // The three functions add, find and remove a pool, in that order. They capture the
        // fixture, so they must not be called once the test is over.
        GraphicSystem::SetPoolRegistry({
            [this](const std::string& name, std::shared_ptr<CCPool> pool) {
                // A taken name is refused and the first pool stays, so a rebuilt pool can register
                // only after the old entry is gone.
                if (pools.count(name)) return false;
                pools[name] = std::move(pool);
                return true;
            },
            [this](const std::string& name) { return pools.count(name) ? pools[name] : nullptr; },
            [this](const std::string& name) {
                // The name is looked up first because indexing the map with an unknown name would
                // insert a null pool and then call through it.
                if (pools.count(name)) pools[name]->Release();
                pools.erase(name);
            },
        });
    }
    void ReleaseAll() {
        // Releasing comes first: clearing the map drops just its own references and would not by
        // itself release what the pools hold.
        for (auto& [name, pool] : pools) pool->Release();
        pools.clear();
    }
    static size_t RawImages() {
        eng::Node* canvas = GuiSystem::GetGuiCanvas()->node();
        size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (size_t i = 0; i < canvas->childCount(); ++i)
            n += canvas->GetChild(i)->name() == "GrapherRawImage";
        return n;
    }
    std::map<std::string, std::shared_ptr<CCPool>> pools;
};

TEST_F(GraphicSystemTest, BothPoolsAreRegisteredUnderTheirOwnNames) {
    GraphicSystem::Add(eng::Color{1, 0, 0, 1}, nullptr, {{0, 0, 0}, {10, 10, 0}});
    GraphicSystem::Add(eng::Color{1, 0, 0, 1}, eng::Color{0, 0, 1, 1}, 0.2f, 0.1f, nullptr,
                       {{0, 0, 0}, {1, 1, 0}});
    // Checked before the lookups below, since indexing the map with a missing name would add an
    // entry.
    ASSERT_EQ(pools.size(), 2u);
    EXPECT_EQ(pools["GraphicPoolGl"], GraphicSystem::glGrapherPool());
    EXPECT_EQ(pools["GraphicPool"], GraphicSystem::lrGrapherPool());
}

TEST_F(GraphicSystemTest, ASecondImmediateLineTakesTheFirstOneOver) {
    GlGrapher* a = GraphicSystem::Add(eng::Color{1, 0, 0, 1}, nullptr, {{0, 0, 0}, {10, 10, 0}});
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->actived);
    GlGrapher* b = GraphicSystem::Add(eng::Color{0, 1, 0, 1}, nullptr, {{1, 1, 0}, {2, 2, 0}, {3, 1, 0}});
    // Both pointers name one object, so from here on the first line's colour and points are gone.
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->color, (eng::Color{0, 1, 0, 1}));
    // A segment is stored as its two end points: three points give two segments, which makes 4
    // entries.
    EXPECT_EQ(b->Segments().size(), 4u);  // three points: two segments
    EXPECT_TRUE(b->actived);
    b->vectors = {{5, 5, 0}};
    EXPECT_TRUE(b->Segments().empty());  // one point draws nothing

    // Removing switches the drawer off and empties its points but does not destroy it, so it can
    // still be read here.
    GraphicSystem::Remove(b);
    EXPECT_FALSE(b->actived);
    EXPECT_TRUE(b->vectors.empty());
}

TEST_F(GraphicSystemTest, TheLineRendererLineIsDrawnAtOnceAndShownOverTheCanvas) {
    auto mat = std::make_shared<GraphicMaterial>();
    LrGrapher* g = GraphicSystem::Add(eng::Color{1, 1, 0, 1}, eng::Color{1, 0, 0, 0.5f}, 0.3f, 0.1f, mat,
                                      {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->mat, mat);
    eng::LineRenderer* lr = g->lineRender();
    ASSERT_NE(lr, nullptr);
    // No frame has run since Add, so the points were handed to the line renderer inside that call.
    EXPECT_EQ(lr->positionCount(), 3);
    EXPECT_EQ(lr->GetPosition(2), (eng::Vec3{1, 1, 0}));
    EXPECT_EQ(lr->startWidth, 0.3f);
    EXPECT_EQ(lr->endColor, (eng::Color{1, 0, 0, 0.5f}));

    eng::Node* raw = GuiSystem::GetGuiCanvas()->node()->Find("GrapherRawImage");
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->GetComponent<eng::Canvas>()->sortingOrder, 2);
    // The picture lies over the canvas; as a raycast target it would take the clicks meant for the
    // screens below.
    EXPECT_FALSE(raw->GetComponent<eng::RawImage>()->raycastTarget);
    EXPECT_NE(raw->GetComponent<eng::RawImage>()->renderTexture, nullptr);
    EXPECT_NE(eng::SceneManager::FindNode("LRCamera"), nullptr);

    GraphicSystem::Clear();
    // Clear empties the line, but the renderer itself is still there to be read.
    EXPECT_EQ(lr->positionCount(), 0);
}

TEST_F(GraphicSystemTest, APoolReleasedByASceneSwitchIsBuiltAgainOnTheNextAdd) {
    GlGrapher* gl = GraphicSystem::Add(eng::Color{1, 0, 0, 1}, nullptr, {{0, 0, 0}, {10, 10, 0}});
    LrGrapher* lr =
        GraphicSystem::Add(eng::Color{1, 0, 0, 1}, eng::Color{1, 0, 0, 1}, 1, 1, nullptr, {{0, 0, 0}});
    // Handles are taken because the nodes are about to be destroyed, and the raw pointers could
    // not be tested afterwards.
    eng::Handle<eng::Component> oldGl = gl->handle(), oldLr = lr->handle();

    // What a masked switch does: the cache system releases the pools, then the scene goes.
    ReleaseAll();
    // Persistent roots are left alone, as in a real switch. The canvas is one of them, so a
    // picture placed on it does not go with the scene.
    for (eng::Node* root : eng::SceneManager::Roots())
        if (!root->persistent()) eng::Node::Destroy(root);
    EXPECT_FALSE(oldGl);
    // The system reports null for a released pool, which is what makes the next Add build a new
    // one.
    EXPECT_EQ(GraphicSystem::glGrapherPool(), nullptr);

    GlGrapher* gl2 = GraphicSystem::Add(eng::Color{0, 1, 0, 1}, nullptr, {{0, 0, 0}, {5, 5, 0}});
    LrGrapher* lr2 =
        GraphicSystem::Add(eng::Color{0, 1, 0, 1}, eng::Color{0, 1, 0, 1}, 1, 1, nullptr, {{0, 0, 0}});
    ASSERT_NE(gl2, nullptr);
    ASSERT_NE(lr2, nullptr);
    EXPECT_TRUE(gl2->actived);
    EXPECT_EQ(pools.size(), 2u);  // registered again
    EXPECT_EQ(pools["GraphicPoolGl"], GraphicSystem::glGrapherPool());
    EXPECT_EQ(RawImages(), 1u);  // the old picture on the persistent canvas went with its pool
}

TEST_F(GraphicSystemTest, APoolReleasedWhileItsSceneStaysIsRebuiltWithoutLeftovers) {
    GraphicSystem::Add(eng::Color{1, 0, 0, 1}, eng::Color{1, 0, 0, 1}, 1, 1, nullptr, {{0, 0, 0}});
    // The scene is not destroyed this time, so the old grapher and camera do not vanish by
    // themselves. The counts below would be 2 if they were left behind.
    ReleaseAll();
    GraphicSystem::Add(eng::Color{1, 0, 0, 1}, eng::Color{1, 0, 0, 1}, 1, 1, nullptr, {{0, 0, 0}});
    int graphers = 0, cameras = 0;
    for (eng::Node* root : eng::SceneManager::Roots()) {
        graphers += root->name() == "Grapher";
        cameras += root->name() == "LRCamera";
    }
    EXPECT_EQ(graphers, 1);
    EXPECT_EQ(cameras, 1);
    EXPECT_EQ(RawImages(), 1u);
}

}  // namespace
