// Faults found by fuzzing templates and scenes (fuzz/fuzz_template).
#include <gtest/gtest.h>

#include <cmath>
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

class TemplateRegression : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::EngineOptions o;
        o.resourcesDir = res.path();
        o.dataDir = data.path();
        eng::Engine::InitForTests(o);
        eng::Log::SetQuiet(true);
        eng::Log::Capture(&log);
    }
    void TearDown() override {
        eng::SceneManager::DestroyAll();
        eng::Log::StopCapture();
        eng::Engine::Shutdown();
    }
    testsupport::TempDir res, data;
    std::vector<std::string> log;
};

// A child whose "name" was not a text threw out of the validator while it built the child's path
// for messages, so a scene or template with one ended the game instead of being refused.
TEST_F(TemplateRegression, ChildNameThatIsNotTextIsRefusedEverywhere) {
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
}

// A RectMask2D whose offset was 2.4e47 (past the float range) turned NaN into an int when the
// frame was drawn (UBSan, fuzz/crashes/fuzz_template-ubsan-mask-offset-nan.json). Layout numbers
// past the bound or the float range are kept at the bound when a node is built, naming the node.
TEST_F(TemplateRegression, AbsurdLayoutNumbersAreKeptAtTheBoundNamingTheNode) {
    struct Case {
        const char* member;  // JSON members of the node "Mask"
        const char* key;
    };
    for (const Case c :
         {Case{R"("rect": {"offsetMin": [0, 0], "offsetMax": [2.4e47, 0]})", "offsetMax"},
          Case{R"("rect": {"size": [-1e300, 5]})", "size"}, Case{R"("position": [3e7, 0, 0])", "position"},
          Case{R"("scale": 1e39)", "scale"}, Case{R"("rotation": -5e20)", "rotation"},
          Case{R"("rect": {"anchoredPosition": [1, 1e9]})", "anchoredPosition"}}) {
        SCOPED_TRACE(c.member);
        log.clear();
        const std::string node =
            std::string(R"({"name": "Root", "components": [{"type": "Camera"}], "children": [
            {"name": "Mask", )") +
            c.member +
            R"(, "components": [{"type": "RectMask2D"}],
             "children": [{"name": "Fill", "rect": {"stretch": true}, "components": [{"type": "RawImage"}]}]}]})";
        eng::Node* root = eng::InstantiateJson(eng::Json::parse(node), nullptr, "test");
        ASSERT_NE(root, nullptr);
        eng::Engine::RunFrame();
        eng::Node* mask = root->Find("Mask");
        ASSERT_NE(mask, nullptr);
        const auto& r = mask->rect();
        for (float v : {r.anchoredPosition.x, r.anchoredPosition.y, r.sizeDelta.x, r.sizeDelta.y,
                        mask->localPosition().x, mask->localPosition().y, mask->localScale().x})
            EXPECT_LE(std::fabs(v), eng::MaxLayoutNumber * 2);
        int named = 0;
        for (const auto& line : log)
            named += line.find("Root/Mask") != std::string::npos && line.find(c.key) != std::string::npos;
        EXPECT_EQ(named, 1);
        eng::SceneManager::DestroyAll();
    }
}

}  // namespace
