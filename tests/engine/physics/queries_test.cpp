/*
 * Checks ray casts and circle overlaps against scenes that are queried right after being built,
 * without running a frame or a step. The expected results follow from simple geometry: the face a
 * ray meets first, or the shapes within reach of a circle. Layer masks, triggers, and disabled or
 * inactive colliders are varied to see what a query skips.
 */
#include <algorithm>

#include "physics_fixture.h"

namespace physicstest {
namespace {

TEST_F(PhysicsTest, RaycastFindsTheNearestColliderInItsMask) {
    // Boxes one unit wide centred at x = 2 and x = 4 have their near faces at 1.5 and 3.5, the
    // distances expected below.
    Node* nearBox = Block({2, 0}, {1, 1});
    nearBox->SetLayer("Near");
    Node* farBox = Block({4, 0}, {1, 1});
    farBox->SetLayer("Far");
    Node* sensor = Block({-2, 0}, {1, 1}, /*trigger=*/true);
    unsigned nearMask = Layers::Mask({"Near"}), farMask = Layers::Mask({"Far"});

    // A null `expected` stands for a miss, and its distance is then not looked at.
    struct Case {
        Vec2 direction;
        float distance;
        unsigned mask;
        Node* expected;
        float expectedDistance;
    } cases[] = {
        {{1, 0}, Physics2D::Infinity, Physics2D::AllLayers, nearBox, 1.5f},
        {{10, 0}, 100, Physics2D::AllLayers, nearBox, 1.5f},  // the direction need not be a unit vector
        {{1, 0}, Physics2D::Infinity, farMask, farBox, 3.5f},
        {{1, 0}, 1.0f, nearMask | farMask, nullptr, 0},  // too short
        {{1, 0}, Physics2D::Infinity, Layers::Mask({"Default"}), nullptr, 0},
        {{0, 1}, Physics2D::Infinity, Physics2D::AllLayers, nullptr, 0},
        {{-1, 0}, Physics2D::Infinity, Physics2D::AllLayers, sensor, 1.5f},  // triggers are hit too
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "dir " << c.direction.x << "," << c.direction.y << " mask " << c.mask);
        auto hit = Physics2D::Raycast({0, 0}, c.direction, c.distance, c.mask);
        ASSERT_EQ(bool(hit), c.expected != nullptr);
        if (!hit) continue;
        EXPECT_EQ(hit.collider->node(), c.expected);
        EXPECT_NEAR(hit.distance, c.expectedDistance, 0.02f);
        // The sensor lies on the negative side and is hit at x = -1.5, hence the absolute value.
        EXPECT_NEAR(std::abs(hit.point.x), c.expectedDistance, 0.02f);
        // The normal points back towards the origin of the ray: a ray going right meets a left
        // face, whose normal has x = -1.
        EXPECT_NEAR(hit.normal.x, c.direction.x > 0 ? -1 : 1, 1e-4f);
    }
}

TEST_F(PhysicsTest, RaycastReportsAColliderContainingItsOrigin) {
    Node* ball = At("Ball", {0, 0});
    auto* circle = ball->AddComponent<CircleCollider2D>();
    circle->SetRadius(1);
    ball->SetLayer("Ball");
    Node* wall = Block({5, 0}, {1, 1});

    auto hit = Physics2D::Raycast({0.2f, 0.1f}, {1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, circle);
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.point, Vec2(0.2f, 0.1f));
    EXPECT_EQ(Physics2D::Raycast({0.2f, 0.1f}, {0, 0}).collider, circle);  // no direction: the origin only

    // Masked out, disabled or inactive, it lets the ray through to the wall.
    EXPECT_EQ(Physics2D::Raycast({0.2f, 0}, {1, 0}, 100, ~Layers::Mask({"Ball"})).collider->node(), wall);
    // The collider is switched back on before the node is deactivated, so the two ways of hiding
    // it are tested separately. The last cast shows that both are undone.
    circle->SetEnabled(false);
    EXPECT_EQ(Physics2D::Raycast({0.2f, 0}, {1, 0}).collider->node(), wall);
    circle->SetEnabled(true);
    ball->SetActive(false);
    EXPECT_EQ(Physics2D::Raycast({0.2f, 0}, {1, 0}).collider->node(), wall);
    ball->SetActive(true);
    EXPECT_EQ(Physics2D::Raycast({0.2f, 0}, {1, 0}).collider, circle);
}

TEST_F(PhysicsTest, OverlapCircleAllReturnsEachOverlappingColliderOnce) {
    // Circles of radius 0.4 at x = 0 and x = 1 are 0.5 from the query centre, less than 0.4 + 0.2,
    // so they overlap it. The one at x = 3 is 2.5 away and does not.
    auto circleAt = [](float x, const char* layer) {
        Node* n = At("C", {x, 0});
        n->AddComponent<CircleCollider2D>()->SetRadius(0.4f);
        n->SetLayer(layer);
        return n->GetComponent<Collider2D>();
    };
    Collider2D* a = circleAt(0, "Ball");
    Collider2D* b = circleAt(1, "Ball");
    Collider2D* other = circleAt(0.5f, "Other");
    circleAt(3, "Ball");
    Node* zigzag = At("Zigzag", {0, 0});  // several segments cross the query circle
    // The two segments pass y = 0 at x = 0.4 and x = 0.6, both 0.1 from the query centre. The
    // collider is hit twice but must be listed once.
    zigzag->AddComponent<EdgeCollider2D>()->SetPoints({{0.3f, -1}, {0.5f, 1}, {0.7f, -1}});

    auto all = Physics2D::OverlapCircleAll({0.5f, 0}, 0.2f);
    // The order of the results is not part of the check, so both lists are sorted by address
    // before they are compared.
    std::sort(all.begin(), all.end());
    std::vector<Collider2D*> expected = {a, b, other, zigzag->GetComponent<Collider2D>()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);

    // The mask drops the circle on "Other" and also the zigzag, which was not given the "Ball"
    // layer.
    auto balls = Physics2D::OverlapCircleAll({0.5f, 0}, 0.2f, Layers::Mask({"Ball"}));
    std::sort(balls.begin(), balls.end());
    std::vector<Collider2D*> expectedBalls = {a, b};
    std::sort(expectedBalls.begin(), expectedBalls.end());
    EXPECT_EQ(balls, expectedBalls);
    EXPECT_TRUE(Physics2D::OverlapCircleAll({10, 10}, 1).empty());
}

}  // namespace
}  // namespace physicstest
