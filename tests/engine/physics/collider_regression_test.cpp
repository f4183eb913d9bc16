// Faults found by fuzzing templates (fuzz/fuzz_template): collider geometry that Box2D refuses
// with an assertion, which ends the whole game. A template with such values must build (the shape
// clamped or left out, with an error line) and the world must keep stepping.
#include "engine/core/template.h"
#include "physics_fixture.h"

namespace physicstest {
namespace {

TEST_F(PhysicsTest, DegenerateColliderGeometryNeverReachesBox2D) {
    struct Case {
        const char* what;
        const char* components;  ///< the node's components, and any other keys after them
    } cases[] = {
        // b2CollideEdgeAndCircle: "den > 0.0f" (a point beyond the float range reads as infinity).
        {"edge point past the float range",
         R"([{"type": "EdgeCollider2D", "points": [[5, 5], [4.5e38, 0]]}, {"type": "Rigidbody2D"},
             {"type": "CircleCollider2D"}])"},
        // b2PolygonShape::ComputeMass: "area > b2_epsilon" (at 1e8 the box's corners round together).
        {"box far from its body",
         R"([{"type": "Rigidbody2D"}, {"type": "BoxCollider2D", "offset": [1e8, 0]}])"},
        // b2Body::b2Body: "bd->position.IsValid()" (the node's place reads as infinity).
        {"body past the float range", R"([{"type": "BoxCollider2D"}], "position": [1.3e39, 0])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                std::string node =
                    std::string(R"({"name": "Root", "children": [{"name": "Body", "components": )") +
                    c.components + "}]}";
                if (!InstantiateJson(Json::parse(node), nullptr, "test")) std::exit(2);
                Frames(10);
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
}  // namespace physicstest
