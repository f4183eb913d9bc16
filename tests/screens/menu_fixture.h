#pragma once
// The menu screens, headless: the real screen templates and data files, the game's components
// registered, the GUI up, a fixed clock (UTC), an SDK bridge whose platform calls are recorded
// (the platform's answers are delivered by hand, as the support class would), and scene switches
// recorded instead of performed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "app/game_app.h"
#include "data/data_system.h"
#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/platform/testing/recording_java_bridge.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/cc_game.h"
#include "framework/msg_system.h"
#include "framework/timer_system.h"
#include "framework/unix_utility.h"
#include "presentation/gui_system.h"
#include "screens/purchase_ledger.h"
#include "sdk/sdk_bridger.h"
#include "support/game_queries.h"
#include "support/temp_dir.h"

namespace menu_test {

// Fixed moments (UTC): a Monday, a Wednesday and a Sunday at noon in June 2024.
constexpr int kMon = 1718020800;  // Mon 2024-06-10 12:00
constexpr int kWed = 1718193600;  // Wed 2024-06-12 12:00
constexpr int kSun = 1718539200;  // Sun 2024-06-16 12:00

class MenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        UnixUtility::SetNowForTests(kWed);
        eng::EngineOptions o;
        o.dataDir = dir.path();
        o.resourcesDir = FIZZ_RESOURCES_DIR;
        o.width = 540;
        o.height = 960;
        eng::Engine::InitForTests(o);
        eng::Log::SetQuiet(true);
        eng::Log::Capture(&lines);
        RegisterGameComponents();
        CCGame::Services services;
        services.switchSceneWithMask = [this](const std::string& name, bool reload) {
            switches.emplace_back(name, reload);
        };
        CCGame::SetServices(std::move(services));
        SdkBridger::Init();  // the recording Java bridge is installed: the Android bridge
        GuiSystem::Init();
        TimerSystem::Init();
        DataSystem::Init();
        java.ClearCalls();
    }
    void TearDown() override {
        eng::Engine::Shutdown();
        eng::Log::StopCapture();
        UnixUtility::SetNowForTests(std::nullopt);
    }

    static CCUser& User() { return DataSystem::GetUser(); }

    static CCGui* Open(const std::string& name) {
        CCGui* ui = GuiSystem::Add(name);
        EXPECT_NE(ui, nullptr) << name;
        return ui;
    }
    static CCGui* Screen(const std::string& name) { return GuiSystem::FindUiByName(name); }
    static bool IsOpen(const std::string& name) { return testsupport::ScreenIsOpen(name); }
    /// A node of a screen by path (fails the test when missing).
    static eng::Node* At(const std::string& screen, const std::string& path) {
        return testsupport::ScreenNode(screen, path);
    }
    static std::string TextOf(eng::Node* n) {
        auto* t = n ? n->GetComponent<eng::Text>() : nullptr;
        return t ? t->text() : "<no text>";
    }
    static std::string TextOf(const std::string& screen, const std::string& path) {
        return TextOf(At(screen, path));
    }
    static std::string SpriteOf(eng::Node* n) {
        auto* image = n ? n->GetComponent<eng::Image>() : nullptr;
        return image && image->sprite ? image->sprite->path : "";
    }
    static bool Active(const std::string& screen, const std::string& path) {
        eng::Node* n = At(screen, path);
        return n && n->activeSelf();
    }
    /// Clicks a button as the pointer would.
    static void Click(eng::Node* n) {
        auto* b = n ? n->GetComponent<eng::Button>() : nullptr;
        ASSERT_NE(b, nullptr) << (n ? n->Path() : "(missing node)") << " has no button";
        b->Click();
    }
    static void Click(const std::string& screen, const std::string& path) { Click(At(screen, path)); }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::Engine::RunFrame();
    }
    static void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }

    /// The texts of the tips on display.
    static std::vector<std::string> Tips() { return testsupport::TipsShown(); }
    static bool Tipped(const std::string& text) { return testsupport::Tipped(text); }

    /// Platform calls to `method`, each as its text arguments joined by "|".
    std::vector<std::string> JavaCalls(const std::string& method) const { return java.JoinedCalls(method); }
    bool Reported(const std::string& event) const {
        auto calls = JavaCalls("postDesignEvent");
        return std::find(calls.begin(), calls.end(), event) != calls.end();
    }

    /// The platform's answer to a purchase, delivered as the support class does.
    static void PurchaseAnswer(const std::string& productId, int date, bool success,
                               const std::string& transactionId = "") {
        SdkBridger::GetInstance()->OnMessage(
            "ExchangeCB", R"({"productID":")" + productId + R"(","purchaseDate":")" + std::to_string(date) +
                              R"(","isSuccess":")" + (success ? "true" : "false") +
                              (transactionId.empty() ? "" : R"(","transactionID":")" + transactionId) +
                              R"("})");
    }
    /// The platform's answer to a rewarded video.
    static void VideoAnswer(const std::string& tag, bool success) { testsupport::VideoAnswer(tag, success); }

    /// The player's record as last saved ("curUser"); null when nothing was saved.
    static eng::Json SavedUser() {
        std::string text;
        DataSystem::Load("curUser", text);
        return text.empty() ? eng::Json() : eng::Json::parse(text, nullptr, false);
    }
    static int Saved(const std::string& key) {
        eng::Json j = SavedUser();
        return j.is_object() && j.contains(key) && j[key].is_number_integer() ? j[key].get<int>() : 0;
    }

    bool Logged(const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](auto& l) { return l.find(part) != std::string::npos; });
    }

    eng::RecordingJavaBridge java;  // installed before the bridge is made
    testsupport::TempDir dir;
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, bool>> switches;  ///< scene switches asked for: (scene, reload)
};

}  // namespace menu_test
