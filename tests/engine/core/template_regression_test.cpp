// Faults found by fuzzing templates and scenes (fuzz/fuzz_template).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/template.h"
#include "support/temp_dir.h"

namespace {

// A child whose "name" was not a text threw out of the validator while it built the child's path
// for messages, so a scene or template with one ended the game instead of being refused.
TEST(TemplateRegression, ChildNameThatIsNotTextIsRefusedEverywhere) {
    testsupport::TempDir res, data;
    eng::EngineOptions o;
    o.resourcesDir = res.path();
    o.dataDir = data.path();
    eng::Engine::InitForTests(o);
    std::vector<std::string> log;
    eng::Log::SetQuiet(true);
    eng::Log::Capture(&log);
    const char* node = R"({"name": "Root", "children": [{"name": {}}]})";

    std::string error;
    EXPECT_FALSE(eng::ValidateNodeJson(eng::Json::parse(node), error));
    EXPECT_NE(error.find("root/0: \"name\" must be a string"), std::string::npos) << error;

    eng::Node* parent = eng::Node::Create("Parent");
    EXPECT_EQ(eng::InstantiateJson(eng::Json::parse(node), parent, "test"), nullptr);
    EXPECT_EQ(parent->childCount(), 0u);

    res.Write("Scenes/Bad.json", std::string(R"({"roots": [)") + node + "]}");
    EXPECT_FALSE(eng::SceneManager::LoadSceneNow("Bad"));
    bool named = false;
    for (const auto& line : log) named = named || line.find("Scenes/Bad.json") != std::string::npos;
    EXPECT_TRUE(named);
    eng::SceneManager::DestroyAll();
    eng::Log::StopCapture();
}

}  // namespace
