#pragma once
// Shared helpers for the presentation tests: a headless engine over the game's resources, a log
// capture, a probe screen that records its hooks, and templates built in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/core/template.h"
#include "framework/callback.h"
#include "presentation/asset_lib.h"
#include "presentation/cc_gui.h"
#include "presentation/register.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace pres_test {

using testsupport::LogCapture;

inline std::string InfoLine(const std::string& m) {
    return "<color=#4CAF50>QIRV-INFO:" + m + "</color>";
}
inline std::string ErrorLine(const std::string& m) {
    return "<color=#F44336>QIRV-ERROR:" + m + "</color>";
}

/// Every hook call of every ProbeUI, as "Name:hook".
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

/// A screen that writes its hooks into the journal.
class ProbeUI : public CCGui {
  public:
    void OnFirstUse() override { Note("first"); }
    void OnReuse() override { Note("reuse"); }
    void OnRecycle() override { Note("recycle"); }
    void OnRelease() override { Note("release"); }
    void OnClose(const Args& args) override {
        Note("close");
        CCGui::OnClose(args);
    }
    void UpdateData(const Args&) override { Note("update"); }
    using CCGui::AddClickEvent;

  private:
    void Note(const std::string& what) { Journal().push_back(node()->name() + ":" + what); }
};

/// A screen template: a full-size node with a ProbeUI carrying `settings` (template keys).
inline eng::TemplatePtr ScreenTemplate(const std::string& name,
                                       const eng::Json& settings = eng::Json::object()) {
    eng::Json probe = settings;
    probe["type"] = "ProbeUI";
    auto t = std::make_shared<eng::Template>();
    t->path = "test:" + name;
    t->root = {
        {"name", name},
        {"layer", "UI"},
        {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}}},
        {"components", eng::Json::array({probe})},
        {"children",
         eng::Json::array({{{"name", "Button"}, {"components", eng::Json::array({{{"type", "Image"}}})}}})}};
    return t;
}

/// Registers a screen template with the asset library, as the preload does.
inline void RegisterScreen(const std::string& name, const eng::Json& settings = eng::Json::object()) {
    AssetLib::RegisterUI({name, ScreenTemplate(name, settings)});
}

/// A headless engine (no renderer) over the game's resources, with this layer's components.
class PresentationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::EngineOptions o;
        o.resourcesDir = FIZZ_RESOURCES_DIR;
        o.dataDir = data_.path();
        o.fixedSeed = true;
        o.seed = 3;
        eng::Engine::InitForTests(o);
        RegisterPresentationComponents();
        eng::ComponentRegistry::Register<ProbeUI>("ProbeUI");
        Journal().clear();
    }
    void TearDown() override { eng::Engine::Shutdown(); }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::Engine::RunFrame();
    }
    /// Runs frames until `done` holds (at most `limit`); returns how many ran.
    template <class F>
    static int FramesUntil(F done, int limit = 600) {
        int n = 0;
        while (!done() && n < limit) {
            eng::Engine::RunFrame();
            ++n;
        }
        return n;
    }
    static std::vector<std::string> TakeJournal() { return std::exchange(Journal(), {}); }

    testsupport::TempDir data_;
};

/// A component to start routines on.
class Runner : public eng::Component {};

}  // namespace pres_test
