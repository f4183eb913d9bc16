/*
 * Starts an engine before a test and shuts it down afterwards, with the log captured in between so
 * that tests can search it. Scenes are put together from the static builders and advanced either
 * by Frames, which runs whole engine frames, or by Steps, which calls the physics world directly.
 * ContactLog is attached to nodes to observe the contacts that result.
 */
#pragma once
// A headless engine (1/60 s frames, 0.02 s fixed steps) and small builders for physics scenes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/physics2d.h"
#include "support/temp_dir.h"

namespace physicstest {

using namespace eng;

// Counts the contact hooks its node receives and can run a reaction on each.
struct ContactLog : Component {
    int triggerEnter = 0, triggerExit = 0, collisionEnter = 0, collisionStay = 0;
    // These are raw pointers kept after the call. A collider destroyed since then leaves a stale
    // entry, so compare addresses and do not dereference them.
    std::vector<Collider2D*> others;  // the `other` of every trigger enter
    std::function<void(ContactLog&, Collider2D*)> onTriggerEnter, onCollisionEnter;
    void OnTriggerEnter2D(Collider2D* o) override {
        // Counting and recording come before the reaction, because the reaction may destroy this
        // very component.
        ++triggerEnter;
        others.push_back(o);
        if (onTriggerEnter) onTriggerEnter(*this, o);
    }
    void OnTriggerExit2D(Collider2D*) override { ++triggerExit; }
    void OnCollisionEnter2D(Collider2D* o) override {
        ++collisionEnter;
        if (onCollisionEnter) onCollisionEnter(*this, o);
    }
    void OnCollisionStay2D(Collider2D*) override { ++collisionStay; }
};

class PhysicsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        // The engine log writes into this member from here on. Capture starts before the engine
        // does and ends after Shutdown, so messages from both are kept too.
        Log::Capture(&log);
        EngineOptions o;
        o.dataDir = data.path();
        Engine::InitForTests(o);
    }
    void TearDown() override {
        Engine::Shutdown();
        Log::StopCapture();
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::RunFrame();
    }
    static void Steps(int n) {
        // Nothing else of a frame runs here, so 50 steps are one second of physics alone.
        for (int i = 0; i < n; ++i) PhysicsWorld::Get().Step(Time::fixedDeltaTime);
    }
    bool Logged(const std::string& part) const {
        for (auto& l : log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    static Node* At(const char* name, Vec2 p, Node* parent = nullptr) {
        Node* n = Node::Create(name, parent);
        // The position is local: with a parent given, p is relative to it.
        n->SetLocalPosition({p.x, p.y, 0});
        return n;
    }
    static Node* Ball(Vec2 p, float radius = 0.5f, Node* parent = nullptr) {
        Node* n = At("Ball", p, parent);
        n->AddComponent<CircleCollider2D>()->SetRadius(radius);
        n->AddComponent<Rigidbody2D>();
        return n;
    }
    // A static box (no Rigidbody2D): floors, walls, sensors.
    static Node* Block(Vec2 p, Vec2 size, bool trigger = false) {
        Node* n = At("Block", p);
        auto* box = n->AddComponent<BoxCollider2D>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return n;
    }
    static Node* EdgeFloor(float y, float halfWidth = 10) {
        Node* n = At("Floor", {0, y});
        // The points are relative to the node, so their y is 0 and the node's own position sets
        // the height.
        n->AddComponent<EdgeCollider2D>()->SetPoints({{-halfWidth, 0}, {halfWidth, 0}});
        return n;
    }
    static Rigidbody2D* Body(Node* n) { return n->GetComponent<Rigidbody2D>(); }

    testsupport::TempDir data;
    std::vector<std::string> log;
};

}  // namespace physicstest
