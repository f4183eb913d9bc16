/*
 * Runs real Box2D worlds through the engine's physics components and checks where nodes, bodies
 * and fixtures end up. Data flows both ways: simulated positions are written back to the nodes,
 * and a node moved by code takes its body along at the next step. Steps advances the world by
 * fixed steps of 0.02 s, from which the expected numbers follow, while Frames and RunSeconds go
 * through the engine loop. Tests that loop over cases call DestroyAll after each one, so that no
 * body is left to disturb the next.
 */
#include <box2d/box2d.h>

#include <cmath>

#include "physics_fixture.h"

namespace physicstest {
namespace {

// Reads the radius that Box2D holds, in world units, and not the collider's own setting. The node
// needs a circle collider whose fixture is already built.
float FixtureRadius(Node* n) {
    return n->GetComponent<CircleCollider2D>()->fixtures().at(0)->GetShape()->m_radius;
}

TEST_F(PhysicsTest, BallFallsAndComesToRestOnFloor) {
    struct Case {
        const char* name;
        // Called inside the loop and not while the table is built, so that just one floor exists
        // at a time.
        std::function<void()> makeFloor;
    } cases[] = {
        {"edge", [] { EdgeFloor(0); }},
        {"box",
         [] {
             Block({0, -0.5f}, {20, 1});
         }},  // top face at y = 0
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.makeFloor();
        Node* ball = Ball({0, 3});
        Frames(30);  // half a second through the engine loop
        // Free fall for 0.5 s covers about 1.2 m, so the ball is near y = 1.8 at about -4.9 m/s
        // and has not reached the floor yet.
        EXPECT_LT(ball->position().y, 2.5f);
        EXPECT_LT(Body(ball)->velocity().y, -1.0f);
        Engine::RunSeconds(3);
        EXPECT_NEAR(ball->position().y, 0.5f, 0.03f);  // radius above the floor, within Box2D's skin
        EXPECT_NEAR(Body(ball)->velocity().Length(), 0.0f, 0.05f);
        EXPECT_NEAR(ball->position().x, 0.0f, 1e-3f);
        SceneManager::DestroyAll();
    }
}

TEST_F(PhysicsTest, GravityIsConfigurable) {
    EXPECT_EQ(Physics2D::gravity(), Vec2(0, -9.81f));
    Physics2D::SetGravity({0, 0});
    Node* ball = Ball({0, 3});
    Steps(50);
    EXPECT_FLOAT_EQ(ball->position().y, 3.0f);
    // Box2D puts bodies at rest to sleep, and a sleeping body ignores gravity, so this also shows
    // that the change reaches a ball that has hung still for a second.
    Physics2D::SetGravity({5, 0});
    Steps(50);  // one second
    EXPECT_NEAR(Body(ball)->velocity().x, 5.0f, 0.1f);
    EXPECT_GT(ball->position().x, 2.0f);
}

TEST_F(PhysicsTest, WorldSettingsOutliveAResetAndNotAShutdown) {
    PhysicsWorld& w = PhysicsWorld::Get();
    EXPECT_TRUE(w.world().GetContinuousPhysics());
    Physics2D::SetGravity({0, -15});
    Physics2D::SetContinuous(false);
    w.Reset();  // what a scene load does
    EXPECT_EQ(Physics2D::gravity(), Vec2(0, -15));
    EXPECT_FALSE(PhysicsWorld::Get().world().GetContinuousPhysics());
    // Restarts the engine inside the test, on the same data folder, to show that neither setting
    // is carried into the next run.
    Engine::Shutdown();
    EngineOptions o;
    o.dataDir = data.path();
    Engine::InitForTests(o);
    EXPECT_EQ(Physics2D::gravity(), Vec2(0, -9.81f));
    EXPECT_TRUE(PhysicsWorld::Get().world().GetContinuousPhysics());
}

TEST_F(PhysicsTest, ShapesAndPlacementFollowTheWorldTransform) {
    // The board's container scales its local units by 0.01.
    Node* container = At("Container", {1, 0});
    container->SetLocalScale({0.01f, 0.01f, 1});
    Physics2D::SetGravity({0, 0});
    Node* ball = Ball({388, 200}, 57.5f, container);
    b2Body* body = Body(ball)->body();
    ASSERT_NE(body, nullptr);
    // The container's offset plus the scaled local position: 1 + 388 * 0.01 = 4.88, and the radius
    // is 57.5 * 0.01 = 0.575.
    EXPECT_NEAR(body->GetPosition().x, 4.88f, 1e-4f);
    EXPECT_NEAR(body->GetPosition().y, 2.0f, 1e-4f);
    EXPECT_NEAR(FixtureRadius(ball), 0.575f, 1e-5f);

    // Scaling after creation rebuilds the shape at the next step.
    container->SetLocalScale({0.02f, 0.02f, 1});
    Steps(1);
    EXPECT_NEAR(FixtureRadius(ball), 1.15f, 1e-5f);

    // A box and offsets turn and scale with the node.
    Node* turned = At("Turned", {0, 0}, container);
    turned->SetLocalRotation(90);
    auto* box = turned->AddComponent<BoxCollider2D>();
    box->SetSize({100, 20});  // 2 x 0.4 m, standing upright after the turn
    box->SetOffset({50, 0});  // 1 m along the node's x axis: world +y
    // The container is now at scale 0.02, so the box is centred on (1, 1) and covers x 0.8 to 1.2
    // and y 0 to 2. The second point would be inside only if the turn were ignored. No step runs
    // before these queries, so they have to see the new shape at once.
    EXPECT_EQ(box->OverlapPoint({1, 1.9f}), true);
    EXPECT_EQ(box->OverlapPoint({1.9f, 1}), false);
    EXPECT_EQ(box->OverlapPoint({1.15f, 1}), true);
}

TEST_F(PhysicsTest, MovesByCodeTeleportButWriteBackDoesNot) {
    Physics2D::SetGravity({0, 0});
    Node* ball = Ball({0, 0});
    Body(ball)->SetVelocity({1, 0});
    Steps(10);
    EXPECT_NEAR(ball->position().x, 0.2f, 1e-4f);  // written back, and not undone next step
    ball->SetPosition({5, 5, 0});
    Steps(1);
    // The new place is taken over before the step simulates, so one step at 1 m/s adds 0.02 to the
    // 5.
    EXPECT_NEAR(Body(ball)->position().x, 5.02f, 1e-4f);
    EXPECT_NEAR(Body(ball)->position().y, 5.0f, 1e-4f);
    EXPECT_NEAR(Body(ball)->velocity().x, 1.0f, 1e-4f);  // a teleport keeps the velocity

    // Moving a parent moves the body with it.
    Node* parent = At("Parent", {0, 0});
    Node* child = Ball({0, 0}, 0.5f, parent);
    // Lets the body exist at the old place first, so that the next step has to notice a move made
    // only through the parent.
    Steps(1);
    parent->SetLocalPosition({0, -3, 0});
    Steps(1);
    EXPECT_NEAR(Body(child)->position().y, -3.0f, 1e-4f);
}

TEST_F(PhysicsTest, KinematicAndStaticBodiesFollowTheirNodes) {
    Physics2D::SetGravity({0, 0});
    Node* mover = Ball({0, 0});
    Body(mover)->SetBodyType(RigidbodyType2D::Kinematic);
    Body(mover)->SetVelocity({2, 0});
    Steps(25);
    EXPECT_NEAR(mover->position().x, 1.0f, 1e-3f);  // its velocity moves it and the node follows

    Node* wall = Block({3, 0}, {1, 1});
    wall->SetLocalPosition({-3, 0, 0});
    // The ray sees the wall at its new place only after a step has carried the node's move to the
    // body. The left face is then at -3 - 0.5 = -3.5.
    Steps(1);
    auto hit = Physics2D::Raycast({-6, 0}, {1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider->node(), wall);
    EXPECT_NEAR(hit.point.x, -3.5f, 0.02f);
}

TEST_F(PhysicsTest, InactiveOrDisabledPartsStopColliding) {
    struct Case {
        const char* name;
        std::function<void(Node*floor, Node*ball)> switchOff, switchOn;
        // True where the floor is switched off and the ball falls, false where the ball itself is
        // switched off and has to stay put.
        bool ballMoves;  // while switched off
    } cases[] = {
        {"floor node inactive", [](Node* f, Node*) { f->SetActive(false); },
         [](Node* f, Node*) { f->SetActive(true); }, true},
        {"floor collider disabled",
         [](Node* f, Node*) { f->GetComponent<BoxCollider2D>()->SetEnabled(false); },
         [](Node* f, Node*) { f->GetComponent<BoxCollider2D>()->SetEnabled(true); }, true},
        {"floor under an inactive parent", [](Node* f, Node*) { f->parent()->SetActive(false); },
         [](Node* f, Node*) { f->parent()->SetActive(true); }, true},
        {"ball rigidbody disabled", [](Node*, Node* b) { Body(b)->SetEnabled(false); },
         [](Node*, Node* b) { Body(b)->SetEnabled(true); }, false},
        {"ball node inactive", [](Node*, Node* b) { b->SetActive(false); },
         [](Node*, Node* b) { b->SetActive(true); }, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* holder = At("Holder", {0, 0});
        Node* floor = At("Floor", {0, -0.5f}, holder);
        floor->AddComponent<BoxCollider2D>()->SetSize({20, 1});
        Node* ball = Ball({0, 0.5f});
        // Lets the ball settle on the floor, so that later movement comes from the switch alone.
        Steps(25);
        ASSERT_NEAR(ball->position().y, 0.5f, 0.03f);
        // A point inside the floor but well away from the ball, so the answer tells only whether
        // the floor takes part in queries.
        EXPECT_EQ(Physics2D::OverlapPoint({5, -0.5f}), floor->GetComponent<Collider2D>());

        c.switchOff(floor, ball);
        Steps(25);
        if (c.ballMoves) {
            // Half a second of fall from 0.5 ends near -0.7.
            EXPECT_LT(ball->position().y, -0.5f);  // fell through
            EXPECT_EQ(Physics2D::OverlapPoint({5, -0.5f}), nullptr);
        } else {
            EXPECT_NEAR(ball->position().y, 0.5f, 0.03f);  // not simulated at all
            EXPECT_EQ(Physics2D::OverlapPoint(ball->position().xy()), nullptr);
        }
        c.switchOn(floor, ball);
        Steps(1);
        EXPECT_EQ(Physics2D::OverlapPoint({5, -0.5f}), floor->GetComponent<Collider2D>());
        // In the other cases the ball has already sunk into the floor, so it has no resting place
        // to compare with.
        if (!c.ballMoves) {
            Steps(25);
            EXPECT_NEAR(ball->position().y, 0.5f, 0.03f);  // back, resting on the floor
        }
        SceneManager::DestroyAll();
    }
}

TEST_F(PhysicsTest, AddForceIsAForceOverOneFixedStep) {
    Physics2D::SetGravity({0, 0});
    struct Case {
        float mass;
        ForceMode2D mode;
        Vec2 push;
        float expectedSpeed;
    } cases[] = {
        {1, ForceMode2D::Force, {500, 0}, 10},  // 500 N for 0.02 s on 1 kg
        {2, ForceMode2D::Force, {500, 0}, 5},
        {1, ForceMode2D::Impulse, {3, 0}, 3},
    };
    for (auto& c : cases) {
        Node* ball = Ball({0, 0});
        Body(ball)->SetMass(c.mass);
        EXPECT_NEAR(Body(ball)->body()->GetMass(), c.mass, 1e-5f);
        Body(ball)->AddForce(c.push, c.mode);
        // The push is given once but five steps run: a force that stayed on would reach 50 m/s in
        // the first case. The distance is the speed times 5 * 0.02 = 0.1 s.
        Steps(5);
        EXPECT_NEAR(Body(ball)->velocity().x, c.expectedSpeed, 1e-3f) << c.mass;
        EXPECT_NEAR(ball->position().x, c.expectedSpeed * 0.1f, 1e-3f);
        SceneManager::DestroyAll();
    }

    // Pushed before its body exists (inactive node): applied when it appears.
    Node* later = At("Later", {0, 0});
    // Made inactive before the components are added, so AddForce finds no body and the component
    // has to hold the push until one exists.
    later->SetActive(false);
    later->AddComponent<CircleCollider2D>();
    auto* rb = later->AddComponent<Rigidbody2D>();
    rb->AddForce({0, 500});
    later->SetActive(true);
    Steps(1);
    EXPECT_NEAR(rb->velocity().y, 10.0f, 1e-3f);
}

TEST_F(PhysicsTest, MassComesFromDensityUnlessSet) {
    Node* ball = At("Ball", {0, 0});
    auto* rb = ball->AddComponent<Rigidbody2D>();  // body first, collider after
    // Zero hands the mass over to the density: 2 times the circle's area, pi * 0.5 * 0.5, is about
    // 1.57.
    rb->SetMass(0);
    auto* circle = ball->AddComponent<CircleCollider2D>();
    circle->SetRadius(0.5f);
    circle->SetDensity(2);
    EXPECT_NEAR(rb->body()->GetMass(), 2 * 3.14159265f * 0.25f, 1e-4f);
    rb->SetMass(3);
    // By density the larger circle would weigh about 6.28, so a result of 3 shows that the set
    // mass is applied again after the rebuild.
    circle->SetRadius(1);  // rebuilt fixture keeps the fixed mass
    EXPECT_NEAR(rb->body()->GetMass(), 3.0f, 1e-4f);
    EXPECT_EQ(circle->attachedRigidbody(), rb);
}

TEST_F(PhysicsTest, RemovingTheRigidbodyLeavesAStaticCollider) {
    Node* ball = Ball({0, 5});
    auto* circle = ball->GetComponent<CircleCollider2D>();
    ball->DestroyComponent(Body(ball));
    Frames(3);
    EXPECT_EQ(circle->attachedRigidbody(), nullptr);
    // Read after the removal has taken effect, since the ball may have dropped a little below 5 by
    // then.
    float y = ball->position().y;
    Frames(30);
    EXPECT_FLOAT_EQ(ball->position().y, y);  // no longer falls
    EXPECT_EQ(Physics2D::OverlapPoint({0, y}), circle);
}

TEST_F(PhysicsTest, ScenePhysicsIsResetOnUnloadAndSurvivorsRebuild) {
    Physics2D::SetGravity({0, 0});
    Node* keeper = Ball({0, 0});
    keeper->DontDestroyOnLoad();
    Body(keeper)->SetVelocity({1, 0});
    Node* doomed = Ball({5, 0});
    Block({0, -3}, {4, 1});
    // Builds the three bodies, so that the unload has something to clear.
    Steps(1);
    // Clears only the physics side: the nodes are all still there, and their components have to
    // let go of bodies that no longer exist.
    PhysicsWorld::Get().OnSceneUnload();
    EXPECT_EQ(Body(keeper)->body(), nullptr);
    EXPECT_EQ(Physics2D::world().GetBodyCount(), 0);
    Node::Destroy(doomed);  // outside a frame: at once
    // The step builds bodies again for the nodes that remain. The keeper's speed of 1 has to come
    // from its component, as the body that carried it is gone.
    Steps(1);
    ASSERT_NE(Body(keeper)->body(), nullptr);
    EXPECT_EQ(Physics2D::world().GetBodyCount(), 2);  // the survivor and the block
    EXPECT_NEAR(Body(keeper)->velocity().x, 1.0f, 1e-5f);
    EXPECT_EQ(Physics2D::OverlapPoint(keeper->position().xy()), keeper->GetComponent<Collider2D>());
}

}  // namespace
}  // namespace physicstest
