/*
 * Runs small 2D scenes and checks which contact hooks fire, how often, and what a hook may do to
 * the world during delivery. The tests build nodes with the fixture's builders, attach ContactLog
 * components that count hooks and can run a lambda, advance the simulation, then compare counts
 * and positions. Two tests change the world from inside handlers and run their cases both through
 * engine frames and through bare physics steps, because destruction takes effect at different
 * times in the two. The last two cover layers: which pairs collide, and what happens when there
 * are more layers than filter bits.
 */
#include <box2d/box2d.h>

#include <algorithm>

#include "physics_fixture.h"

namespace physicstest {
namespace {

TEST_F(PhysicsTest, SensorReportsEachEnteringBallOnceAfterTheStep) {
    // The box spans y -0.5 to 0.5, so a ball of radius 0.5 starts to overlap it when its centre
    // reaches y = 1. The three balls start at different heights and so enter at different times.
    Node* sensor = Block({0, 0}, {10, 1}, /*trigger=*/true);
    auto* sensorLog = sensor->AddComponent<ContactLog>();
    std::vector<Node*> balls = {Ball({-3, 2}), Ball({0, 3}), Ball({3, 4})};
    std::vector<ContactLog*> ballLogs;
    for (Node* b : balls) ballLogs.push_back(b->AddComponent<ContactLog>());

    // Both flags are accumulated with |=, so one bad delivery out of three is enough to fail the
    // checks at the end.
    bool lockedDuringHandler = false, poseStale = false;
    sensorLog->onTriggerEnter = [&](ContactLog&, Collider2D* other) {
        lockedDuringHandler |= Physics2D::world().IsLocked();
        auto* rb = other->attachedRigidbody();
        // The body's position comes from the simulation and the node's from the scene. They would
        // differ here if handlers ran before the step's results were copied to the nodes.
        poseStale |= std::abs(rb->position().y - other->node()->position().y) > 1e-4f;
    };
    Engine::RunSeconds(2);  // all three fall through the sensor and out below it

    EXPECT_EQ(sensorLog->triggerEnter, 3);
    EXPECT_EQ(sensorLog->triggerExit, 3);
    EXPECT_EQ(sensorLog->collisionEnter, 0);
    for (size_t i = 0; i < balls.size(); ++i) {
        auto* c = balls[i]->GetComponent<Collider2D>();
        // Together with the total of 3 above, a count of one per ball rules out one ball reported
        // twice while another is missed.
        EXPECT_EQ(std::count(sensorLog->others.begin(), sensorLog->others.end(), c), 1) << i;
        EXPECT_EQ(ballLogs[i]->triggerEnter, 1) << i;
        // Comparing the whole vector checks both that there was a single enter and that it named
        // the sensor's collider.
        EXPECT_EQ(ballLogs[i]->others, std::vector<Collider2D*>{sensor->GetComponent<Collider2D>()});
        // A ball held up by the box would rest at y = 1, so a centre below -2 proves it went right
        // through.
        EXPECT_LT(balls[i]->position().y, -2.0f) << "the sensor must not stop a ball";
    }
    EXPECT_FALSE(lockedDuringHandler);
    EXPECT_FALSE(poseStale) << "poses are written back before contacts are delivered";
}

TEST_F(PhysicsTest, ContactHandlersMayChangeTheWorld) {
    using Reaction = std::function<void(ContactLog & self, Collider2D * other)>;
    using Outcome = std::function<void(const Handle<Node>& sensor, const std::vector<Handle<Node>>& balls)>;
    // ASSERT_TRUE returns from the function it stands in, which must return void. Here it ends the
    // loop at the first dead handle, before check could be given a null node.
    auto eachBall = [](const std::vector<Handle<Node>>& balls, const std::function<void(Node*)>& check) {
        for (auto& b : balls) {
            ASSERT_TRUE(b);
            check(b.get());
        }
    };
    // The reaction is installed on the balls as well as on the sensor, so `other` can be a ball or
    // the sensor. A reaction meant for balls has to tell them apart itself.
    struct Case {
        const char* name;
        Reaction react;  // run by the sensor on each entering ball
        Outcome expect;
    } cases[] = {
        {"destroy the other node", [](ContactLog&, Collider2D* o) { Node::Destroy(o->node()); },
         [](auto& sensor, auto& balls) {
             // The balls carry the same reaction, which would destroy the sensor. A live sensor
             // therefore shows that neither ball's handler got to run.
             EXPECT_TRUE(sensor);
             for (auto& b : balls) EXPECT_FALSE(b);
         }},
        {"destroy own node", [](ContactLog& self, Collider2D*) { Node::Destroy(self.node()); },
         [&](auto& sensor, auto& balls) {
             EXPECT_FALSE(sensor);
             // A ball destroys itself too when its own handler runs before the sensor is gone.
             for (auto& b : balls) {
                 if (b) {
                     EXPECT_LT(b->position().y, -2.0f);
                 }
             }
         }},
        {"deactivate the other node", [](ContactLog&, Collider2D* o) { o->node()->SetActive(false); },
         [&](auto&, auto& balls) {
             eachBall(balls, [](Node* b) {
                 EXPECT_FALSE(b->activeSelf());
                 EXPECT_GT(b->position().y, 0.0f);  // stopped where it entered
             });
         }},
        {"disable the other collider", [](ContactLog&, Collider2D* o) { o->SetEnabled(false); },
         [&](auto&, auto& balls) {
             // The collider component stays on the node; what has to go is its Box2D fixtures, so
             // the list must be empty rather than the component missing.
             eachBall(balls, [](Node* b) { EXPECT_TRUE(b->GetComponent<Collider2D>()->fixtures().empty()); });
         }},
        {"remove the other's body",
         [](ContactLog&, Collider2D* o) { o->node()->DestroyComponent(o->attachedRigidbody()); },
         [&](auto&, auto& balls) {
             eachBall(balls, [](Node* b) {
                 auto* rb = b->GetComponent<Rigidbody2D>();
                 EXPECT_TRUE(!rb || rb->destroyPending);  // outside a frame it goes at the next one
                 EXPECT_GT(b->position().y, 0.0f);        // static from then on
             });
         }},
        {"resize the other",
         [](ContactLog&, Collider2D* o) {
             // When a ball runs this, `other` is the sensor's box. The cast then gives null and
             // the sensor keeps its size.
             if (auto* circle = dynamic_cast<CircleCollider2D*>(o)) circle->SetRadius(0.1f);
         },
         [&](auto&, auto& balls) {
             eachBall(balls, [](Node* b) {
                 // Reads the radius from the Box2D shape, not from the component, so a new value
                 // that did not reach the simulation would fail here.
                 EXPECT_NEAR(b->GetComponent<Collider2D>()->fixtures().at(0)->GetShape()->m_radius, 0.1f,
                             1e-6f);
             });
         }},
        {"spawn a ball",
         [](ContactLog&, Collider2D* o) {
             // The name test stops the ball side from spawning, since its `other` is "Block". It
             // also ends the chain: the new ball is renamed, so it spawns nothing when it falls
             // into the sensor itself. The expected count is one sensor, two balls and two spawned
             // balls, 5 bodies.
             if (o->node()->name() == "Ball") Ball({0, 6})->SetName("Spawned");
         },
         [](auto&, auto&) { EXPECT_EQ(Physics2D::world().GetBodyCount(), 1 + 2 + 2); }},
    };
    for (bool inFrames : {true, false}) {
        for (auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (inFrames ? " (frames)" : " (direct steps, destroys at once)"));
            // Two balls enter the sensor in the same step and both sides react, so later
            // deliveries meet what earlier handlers did.
            Node* sensor = Block({0, 0}, {10, 1}, true);
            sensor->AddComponent<ContactLog>()->onTriggerEnter = c.react;
            // Handles are kept because the reactions may destroy these nodes, and a raw pointer
            // could not tell the checks that its node is gone.
            Handle<Node> sensorHandle = sensor->handle();
            std::vector<Handle<Node>> balls;
            for (float x : {-1.0f, 1.0f}) {
                // At y = 1.2 the ball's lowest point is 0.7, above the sensor's top at 0.5. The
                // overlap begins during the run, after the handlers are in place.
                Node* b = Ball({x, 1.2f});
                b->AddComponent<ContactLog>()->onTriggerEnter = c.react;
                balls.push_back(b->handle());
            }
            // Both branches simulate one second: 60 frames of 1/60 s, or 50 steps of 0.02 s.
            if (inFrames)
                Frames(60);
            else
                Steps(50);
            c.expect(sensorHandle, balls);
            // The cases share one world, so it must be empty before the next one starts. The exact
            // body count in the spawn case depends on that.
            SceneManager::DestroyAll();
            EXPECT_EQ(Physics2D::world().GetBodyCount(), 0);
        }
    }
}

TEST_F(PhysicsTest, CollisionHandlersMaySwitchOffBodiesMidDelivery) {
    // Every ball lands in the same step; the floor's handler takes each one out of the world
    // while the rest of that step's enters and stays are still to be delivered.
    struct Case {
        const char* name;
        std::function<void(Node*)> takeOut;
    } cases[] = {
        {"deactivate", [](Node* n) { n->SetActive(false); }},
        {"destroy", [](Node* n) { Node::Destroy(n); }},
    };
    for (bool inFrames : {true, false}) {
        for (auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (inFrames ? " (frames)" : " (direct steps)"));
            Node* floor = Block({0, -0.5f}, {20, 1});
            auto* floorLog = floor->AddComponent<ContactLog>();
            floorLog->onCollisionEnter = [&](ContactLog&, Collider2D* other) { c.takeOut(other->node()); };
            std::vector<Handle<Node>> balls;
            for (int i = 0; i < 5; ++i) {
                // The balls stand at x = -4, -2, 0, 2 and 4. With radius 0.5 they leave gaps of 1
                // and cannot touch each other, and their equal height makes them reach the floor
                // together.
                Node* b = Ball({float(i) * 2 - 4, 1});
                b->AddComponent<ContactLog>();
                balls.push_back(b->handle());
            }
            if (inFrames)
                Frames(60);
            else
                Steps(50);
            // Taking one ball out must not swallow the enters still queued for the others, nor
            // deliver one twice.
            EXPECT_EQ(floorLog->collisionEnter, 5);
            // Which of the three holds depends on the case and on how time was advanced: a dead
            // handle, an inactive node, or a node already marked as destroyed.
            for (auto& b : balls) EXPECT_TRUE(!b || !b->activeInHierarchy() || b->IsDestroyed());
            SceneManager::DestroyAll();
        }
    }
}

TEST_F(PhysicsTest, CollisionStayRepeatsWhileTwoCirclesTouch) {
    Node* below = At("Below", {0, 0});
    below->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
    auto* belowLog = below->AddComponent<ContactLog>();
    Node* above = Ball({0, 1});  // resting exactly on top
    auto* aboveLog = above->AddComponent<ContactLog>();

    Steps(40);  // long enough for the top ball to fall asleep: it still touches
    EXPECT_EQ(aboveLog->collisionEnter, 1);
    EXPECT_EQ(belowLog->collisionEnter, 1);
    // One enter and 40 stays in 40 steps means that the step delivering the enter delivers a stay
    // as well, and that sleeping does not interrupt the stays.
    EXPECT_EQ(aboveLog->collisionStay, 40);
    EXPECT_EQ(belowLog->collisionStay, 40);
    EXPECT_EQ(aboveLog->triggerEnter, 0);
    auto* body = above->GetComponent<Rigidbody2D>();
    EXPECT_TRUE(body->IsTouching());

    // Moving the node away must end the contact at once: ten more steps leave both stay counts at
    // 40.
    above->SetPosition({5, 5, 0});
    Steps(10);
    EXPECT_EQ(aboveLog->collisionStay, 40);
    EXPECT_EQ(belowLog->collisionStay, 40);
    EXPECT_FALSE(body->IsTouching()) << "falling freely";

    // The box covers x 3 to 7 and y -10 to 10, so it is created around the ball. The enter is
    // still expected, although the ball did not cross an edge.
    Block({5, 0}, {4, 20}, true);  // a trigger all around it is not something to lie on
    Steps(2);
    EXPECT_EQ(aboveLog->triggerEnter, 1);
    EXPECT_FALSE(body->IsTouching());
}

TEST_F(PhysicsTest, LayerMatrixIgnoresPairs) {
    Physics2D::IgnoreLayerCollision("Ball", "Wall");
    // Asked in the opposite order from the call above, because ignoring a pair has to work both
    // ways.
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(Layers::NameToIndex("Wall"), Layers::NameToIndex("Ball")));
    Node* floor = Block({0, -0.5f}, {20, 1});
    floor->SetLayer("Wall");
    Node* ghost = Ball({-2, 0.5f});
    ghost->SetLayer("Ball");
    Node* solid = Ball({2, 0.5f});  // Default layer
    Steps(40);
    EXPECT_LT(ghost->position().y, -1.0f);
    EXPECT_NEAR(solid->position().y, 0.5f, 0.03f);

    // A node changing layer takes its new layer's collisions.
    solid->SetLayer("Ball");
    Steps(40);
    EXPECT_LT(solid->position().y, -1.0f);

    // The floor has been there since before the change, so this also checks that a restored pair
    // applies to an existing node.
    Physics2D::SetLayerCollision("Ball", "Wall", true);
    Node* again = Ball({0, 0.5f});
    again->SetLayer("Ball");
    Steps(40);
    EXPECT_NEAR(again->position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, MoreLayersThanCategoryBitsIsReported) {
    // Default holds one of the 16 bits; the sixteenth new layer has none left.
    for (int i = 0; i < 16; ++i) {
        // Blocks 1 wide placed 3 apart do not touch, so contacts play no part here.
        Node* n = Block({float(i) * 3, 0}, {1, 1});
        n->SetLayer("Layer" + std::to_string(i));
    }
    Steps(1);
    EXPECT_TRUE(Logged("more than 16 layers"));
    EXPECT_TRUE(Logged("Layer15"));
    // Logged looks for substrings. Layer14 is the fifteenth new layer and takes the last free bit,
    // so its name must not show up in a message.
    EXPECT_FALSE(Logged("Layer14"));
}

}  // namespace
}  // namespace physicstest
