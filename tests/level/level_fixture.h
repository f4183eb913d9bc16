#pragma once
// A headless level on the real "Game" scene: the game's components registered, the level data
// and the ball sprites in the asset library, the GUI up, the game state playing. Tests either
// let the first fill pour in, or clear the board and place balls where they want them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "data/data_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "framework/cc_game.h"
#include "framework/cc_scene.h"
#include "framework/timer_system.h"
#include "framework/touch_dispather.h"
#include "level/ball.h"
#include "level/level_manager.h"
#include "presentation/asset_lib.h"
#include "presentation/gui_system.h"
#include "support/game_queries.h"
#include "support/temp_dir.h"

// What a test sets that play never would from outside: the gate put back before the first fill.
struct LevelManagerTestAccess {
    static void SetGate(LevelManager& level, LevelInputState gate) { level.inputState_ = gate; }
};

namespace leveltest {

using BallPtr = std::shared_ptr<Ball>;

class LevelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::EngineOptions o;
        o.dataDir = dir.path();
        o.resourcesDir = FIZZ_RESOURCES_DIR;
        o.width = screenWidth;
        o.height = screenHeight;
        eng::Engine::InitForTests(o);
        eng::Log::SetQuiet(true);
        eng::Log::Capture(&lines);
        eng::Random::Seed(20240612);
        RegisterGameComponents();
        if (auto text = eng::Resources::LoadText("Data/sceneInfo"))
            AssetLib::RegisterData({std::string("sceneInfo"), *text});
        AssetLib::RegisterSprite({std::string("ball"), eng::Resources::LoadAllSprites("Atlas/ball")});
        GuiSystem::Init();
        TimerSystem::Init();
    }
    void TearDown() override {
        eng::Engine::Shutdown();
        eng::Log::StopCapture();
    }

    static void OverrideLevelRecord(int n, const eng::OrderedJson& fields) {
        testsupport::OverrideLevelRecord(n, fields);
    }

    /// Loads "Game" for level n and runs the set-up frame. The first fill has begun.
    LevelManager* StartLevel(int n) {
        DataSystem::SetRuntimeData("selectLevel", n);
        CCGame::Start();  // playing; no services installed, so no scene switch of its own
        EXPECT_TRUE(eng::SceneManager::LoadSceneNow("Game"));
        eng::Engine::RunFrame();
        level = LevelManager::GetInstance();
        return level;
    }

    /// Level n with an empty, weightless board and open input: the first fill is stopped and
    /// whatever it placed is taken off, and the briefing is put away (on levels 1, 3 and 6 it
    /// would open the guide over the board, which then takes the touches).
    LevelManager* StartEmptyLevel(int n) {
        StartLevel(n);
        if (!level || !level->ccScene()) return level;
        level->StopAllRoutines();
        GuiSystem::Remove("TaskUI");
        ClearPieces();
        eng::Physics2D::SetGravity({0, 0});
        level->ReceiveInput();
        return level;
    }

    void ClearPieces() {
        CCScene& scene = *level->ccScene();
        for (SceneObjType t : {SceneObjType::BALL, SceneObjType::FRUIT, SceneObjType::CHOCOLATE}) {
            std::vector<std::shared_ptr<ISceneObject>> all;
            for (auto& [id, obj] : *scene.GetObjsOfType(t)) all.push_back(obj);
            for (auto& obj : all) {
                // A ball leaves the link and the event queues with the board.
                if (auto ball = std::dynamic_pointer_cast<Ball>(obj))
                    level->RemoveBall(ball);
                else
                    scene.RemoveObj(obj);
            }
        }
        for (const char* key : {"lostBallCount", "fruitInGame", "chocolate", "score", "energy", "step"})
            scene.SetTemp(key, 0);
        if (level->combineManager()) level->combineManager()->ballCounter.clear();
    }

    /// The BALL layer's local point under a world point.
    eng::Vec3 BallLocal(eng::Vec2 world) const {
        eng::Node* root = level->ccScene()->GetRootByLayerName(LayerName::BALL);
        eng::Vec2 p = root->InverseTransformPoint(world);
        return {p.x, p.y, 0};
    }

    /// Places a piece at a world point, at rest.
    std::shared_ptr<ISceneObject> Place(SceneObjType type, int number, eng::Vec2 world) {
        auto obj = level->ccScene()->AddObj(type, BallLocal(world), 0, number);
        if (auto* n = obj ? obj->GetNode() : nullptr)
            if (auto* body = n->GetComponent<eng::Rigidbody2D>()) body->SetVelocity({0, 0});
        return obj;
    }
    BallPtr PlaceBall(int number, eng::Vec2 world) {
        return std::dynamic_pointer_cast<Ball>(Place(SceneObjType::BALL, number, world));
    }

    /// A row of balls of one number along x, `gap` apart, starting at `from`.
    std::vector<BallPtr> Row(int number, int count, eng::Vec2 from, float gap = 1.15f) {
        std::vector<BallPtr> out;
        for (int i = 0; i < count; ++i) out.push_back(PlaceBall(number, {from.x + gap * i, from.y}));
        return out;
    }

    eng::Vec3 ScreenOf(const BallPtr& ball) const {
        return level->sceneCamera()->WorldToScreenPoint(ball->GetNode()->position());
    }
    eng::Vec3 ScreenOf(eng::Vec2 world) const {
        return level->sceneCamera()->WorldToScreenPoint({world.x, world.y, 0});
    }

    /// The touch messages' argument as the dispatcher sends it.
    static Args Touch(eng::Vec3 screen) {
        auto info = std::make_shared<TouchDispathInfo>(screen, 0);
        info->curInputPos = screen;
        return {info};
    }
    void Press(const BallPtr& ball) { level->OnTouchStart(Touch(ScreenOf(ball))); }
    void MoveOnto(const BallPtr& ball) { level->OnTouchMove(Touch(ScreenOf(ball))); }
    void Release() { level->OnTouchEnd(Touch({})); }
    /// Press on the first ball, move through the others, release.
    void Drag(const std::vector<BallPtr>& link) {
        Press(link.front());
        for (size_t i = 1; i < link.size(); ++i) MoveOnto(link[i]);
        Release();
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::Engine::RunFrame();
    }
    static void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }

    int CountBalls() const {
        return static_cast<int>(level->ccScene()->GetObjsOfType(SceneObjType::BALL)->size());
    }
    bool Registered(const BallPtr& b) const {
        return level->ccScene()->GetObj(SceneObjType::BALL, b->EntityId()).get() == b.get();
    }
    /// Trigger nodes of the pool now in use, with whether their box is live.
    std::vector<std::pair<eng::Node*, bool>> ActiveTriggers() const {
        std::vector<std::pair<eng::Node*, bool>> out;
        for (eng::Node* root : eng::SceneManager::Roots())
            if (root->name() == "Trigger" && root->activeSelf()) {
                auto* box = root->GetComponent<eng::BoxCollider2D>();
                out.emplace_back(root, box && box->enabled());
            }
        return out;
    }
    int Logged(const std::string& part) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(part) != std::string::npos;
        }));
    }

    int screenWidth = 540, screenHeight = 960;  ///< a derived fixture may set them before SetUp
    testsupport::TempDir dir;
    std::vector<std::string> lines;
    LevelManager* level = nullptr;
};

/// Level 1 with an empty, weightless board and open input (StartEmptyLevel).
class EmptyLevelTest : public LevelTest {
  protected:
    void SetUp() override {
        LevelTest::SetUp();
        StartEmptyLevel(1);
        ASSERT_NE(level, nullptr);
        ASSERT_NE(level->ccScene(), nullptr);
    }
};

}  // namespace leveltest
