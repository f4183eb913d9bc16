#pragma once
// A headless level for the level's screens: the real "Game" scene and the real screen templates,
// the game's components registered, the GUI up, an SDK bridge whose platform calls are recorded,
// and scene switches recorded instead of performed. The first fill is stopped, so the board and
// the running values stay where a test puts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/game_app.h"
#include "data/data_system.h"
#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/platform/testing/recording_java_bridge.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/cc_game.h"
#include "framework/cc_scene.h"
#include "framework/msg_system.h"
#include "framework/timer_system.h"
#include "level/level_manager.h"
#include "presentation/asset_lib.h"
#include "presentation/gui_system.h"
#include "sdk/sdk_bridger.h"
#include "support/game_queries.h"
#include "support/temp_dir.h"

namespace level_screens {

class LevelScreensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::EngineOptions o;
        o.dataDir = dir.path();
        o.resourcesDir = FIZZ_RESOURCES_DIR;
        o.width = 540;
        o.height = windowHeight;
        eng::Engine::InitForTests(o);
        eng::Log::SetQuiet(true);
        eng::Log::Capture(&lines);
        eng::Random::Seed(7);
        RegisterGameComponents();
        if (auto text = eng::Resources::LoadText("Data/sceneInfo"))
            AssetLib::RegisterData({std::string("sceneInfo"), *text});
        AssetLib::RegisterSprite({std::string("ball"), eng::Resources::LoadAllSprites("Atlas/ball")});

        CCGame::Services services;
        services.switchSceneWithMask = [this](const std::string& name, bool reload) {
            switches.emplace_back(name, reload);
        };
        CCGame::SetServices(std::move(services));
        SdkBridger::Init();  // with the recording Java bridge installed: the Android bridge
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

    /// Level n set up and playing, its HUD and briefing open, the first fill stopped.
    LevelManager* StartLevel(int n) {
        DataSystem::SetRuntimeData("selectLevel", n);
        CCGame::Start();
        switches.clear();
        EXPECT_TRUE(eng::SceneManager::LoadSceneNow("Game"));
        eng::Engine::RunFrame();
        level = LevelManager::GetInstance();
        if (level) level->StopAllRoutines();
        java.ClearCalls();
        return level;
    }

    CCScene& Scene() { return *level->ccScene(); }
    /// Takes every piece off the board (what the first fill had placed).
    void ClearBoard() {
        for (SceneObjType t : {SceneObjType::BALL, SceneObjType::FRUIT, SceneObjType::CHOCOLATE}) {
            std::vector<std::shared_ptr<ISceneObject>> all;
            if (auto* objs = Scene().GetObjsOfType(t))
                for (auto& [id, obj] : *objs) all.push_back(obj);
            for (auto& obj : all) Scene().RemoveObj(obj);
        }
    }
    CCUser& User() { return DataSystem::GetUser(); }

    static CCGui* Screen(const std::string& name) { return GuiSystem::FindUiByName(name); }
    static bool IsOpen(const std::string& name) { return testsupport::ScreenIsOpen(name); }
    /// A node of a screen by path (fails the test when missing).
    static eng::Node* At(const std::string& screen, const std::string& path) {
        return testsupport::ScreenNode(screen, path);
    }
    static std::string TextOf(const std::string& screen, const std::string& path) {
        eng::Node* n = At(screen, path);
        auto* t = n ? n->GetComponent<eng::Text>() : nullptr;
        return t ? t->text() : "<no text>";
    }
    static float FillOf(const std::string& screen, const std::string& path) {
        eng::Node* n = At(screen, path);
        auto* image = n ? n->GetComponent<eng::Image>() : nullptr;
        return image ? image->fillAmount : -1.0f;
    }
    static std::string SpriteOf(const std::string& screen, const std::string& path) {
        eng::Node* n = At(screen, path);
        auto* image = n ? n->GetComponent<eng::Image>() : nullptr;
        return image && image->sprite ? image->sprite->path : "";
    }
    static bool Active(const std::string& screen, const std::string& path) {
        eng::Node* n = At(screen, path);
        return n && n->activeSelf();
    }
    /// Clicks a button as the pointer would.
    static void Click(const std::string& screen, const std::string& path) {
        eng::Node* n = At(screen, path);
        auto* b = n ? n->GetComponent<eng::Button>() : nullptr;
        ASSERT_NE(b, nullptr) << screen << "/" << path << " has no button";
        b->Click();
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::Engine::RunFrame();
    }
    static void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }

    /// Platform calls to `method`, each as its text arguments joined by "|".
    std::vector<std::string> JavaCalls(const std::string& method) const { return java.JoinedCalls(method); }
    /// Whether the design event "type|name|data" was posted.
    bool Reported(const std::string& event) const {
        auto calls = JavaCalls("postDesignEvent");
        return std::find(calls.begin(), calls.end(), event) != calls.end();
    }

    /// The player's record as last saved ("curUser"); null when nothing was saved.
    static eng::Json SavedUser() {
        std::string text;
        DataSystem::Load("curUser", text);
        return text.empty() ? eng::Json() : eng::Json::parse(text, nullptr, false);
    }

    int windowHeight = 960;         ///< pixels; the window is 540 wide
    eng::RecordingJavaBridge java;  // installed before the bridge is made
    testsupport::TempDir dir;
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, bool>> switches;  ///< scene switches asked for: (scene, reload)
    LevelManager* level = nullptr;
};

}  // namespace level_screens
