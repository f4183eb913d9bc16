/*
 * Checks that physics components can be read from JSON and written back, that bad values are
 * logged and leave defaults in place, and that nodes made from templates or by cloning really
 * simulate. The first two tests work on components straight from the registry, attached to no
 * node. The last one builds a scene and runs it until the balls have come to rest.
 */
#include "engine/core/template.h"
#include "physics_fixture.h"

namespace physicstest {
namespace {

TEST_F(PhysicsTest, LoadAndSaveRoundTripEveryKey) {
    const Json collider = {{"isTrigger", true},
                           {"offset", {0.5, -1.5}},
                           {"friction", 0.25},
                           {"bounciness", 0.75},
                           {"density", 2.5}};
    // Works on a copy of the shared collider keys, so one case's extra key does not leak into the
    // next.
    auto with = [&](Json extra) {
        Json j = collider;
        j.update(extra);
        return j;
    };
    struct Case {
        const char* type;
        Json props;
    } cases[] = {
        {"Rigidbody2D",
         {{"bodyType", "Kinematic"},
          {"mass", 2.5},
          {"gravityScale", 0.5},
          {"linearDamping", 0.25},
          {"angularDamping", 1.5},
          {"fixedRotation", true},
          {"bullet", true}}},
        {"CircleCollider2D", with({{"radius", 57.5}})},
        {"BoxCollider2D", with({{"size", {2.5, 0.5}}})},
        {"EdgeCollider2D", with({{"points", {{-1.0, 0.0}, {0.0, 0.5}, {1.0, 0.0}}}})},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto comp = ComponentRegistry::Create(c.type);
        ASSERT_NE(comp, nullptr);
        comp->Load(c.props);
        Json saved = Json::object();
        comp->Save(saved);
        // The comparison is exact in both directions: a key that is lost fails, and so does an
        // extra one. The fractions used, such as 0.25 and 57.5, are exact in binary, so storing
        // them as float does not change them.
        EXPECT_EQ(saved, c.props);
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(PhysicsTest, BadValuesAreReportedAndDefaultsKept) {
    auto circle = ComponentRegistry::Create("CircleCollider2D");
    // A string for a number, one element for a vector of two, and a number for a bool. Each bad
    // key must be named in the log, so the first one may not end the load.
    circle->Load({{"radius", "big"}, {"offset", {1}}, {"isTrigger", 1}});
    auto* c = static_cast<CircleCollider2D*>(circle.get());
    EXPECT_EQ(c->radius(), 0.5f);
    EXPECT_EQ(c->offset(), Vec2(0, 0));
    EXPECT_FALSE(c->isTrigger());
    EXPECT_TRUE(Logged("\"radius\""));
    EXPECT_TRUE(Logged("\"offset\""));
    EXPECT_TRUE(Logged("\"isTrigger\""));

    auto rb = ComponentRegistry::Create("Rigidbody2D");
    rb->Load({{"bodyType", "Floaty"}, {"points", 3}});
    EXPECT_EQ(static_cast<Rigidbody2D*>(rb.get())->bodyType(), RigidbodyType2D::Dynamic);
    EXPECT_TRUE(Logged("Floaty"));
}

TEST_F(PhysicsTest, TemplatesAndClonesBuildWorkingBodies) {
    Json floor = {{"name", "Floor"},
                  {"position", {0, 0, 0}},
                  {"components", {{{"type", "EdgeCollider2D"}, {"points", {{-10, 0}, {10, 0}}}}}}};
    Json ball = {{"name", "Ball"},
                 {"position", {0, 2, 0}},
                 {"components",
                  {{{"type", "CircleCollider2D"}, {"radius", 0.5}}, {{"type", "Rigidbody2D"}, {"mass", 1}}}}};
    ASSERT_NE(InstantiateJson(floor, nullptr, "test floor"), nullptr);
    Node* first = InstantiateJson(ball, nullptr, "test ball");
    ASSERT_NE(first, nullptr);
    Node* second = first->Clone(nullptr);
    // The clone starts in the same place as the first ball. It is moved before any time passes,
    // otherwise the two would push each other apart.
    second->SetPosition({3, 2, 0});
    Engine::RunSeconds(2);
    for (Node* n : {first, second}) {
        ASSERT_NE(n->GetComponent<Rigidbody2D>()->body(), nullptr);
        // The floor is at y = 0 and the radius is 0.5, so a resting ball has its centre at 0.5.
        EXPECT_NEAR(n->position().y, 0.5f, 0.03f);
    }
    EXPECT_NEAR(second->position().x, 3.0f, 1e-3f);
}

}  // namespace
}  // namespace physicstest
