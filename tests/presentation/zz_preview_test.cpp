/*
 * Renders the curtain sprite in two placements and saves a screenshot of each for viewing; the
 * pixels are not compared with anything.
 */
#include <gtest/gtest.h>
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/core/template.h"
#include "presentation/gui_system.h"
#include "presentation/register.h"
TEST(Preview, Shots) {
    eng::EngineOptions o; o.headless = true; o.width = 540; o.height = 960; o.audio = false; o.firstScene = "";
    o.resourcesDir = FIZZ_RESOURCES_DIR; o.dataDir = "/tmp/prevdata";
    ASSERT_TRUE(eng::Engine::Init(o));
    RegisterPresentationComponents();
    GuiSystem::Init();
    // The pivot is at the band's top edge, so `top` places that edge and `h` extends downwards:
    // 960 and 1920 cover the canvas exactly, from 960 to -960.
    auto make = [](float top, float h) {
        eng::Node* n = eng::InstantiateJson(eng::Json::parse(R"({"name":"B","rect":{"anchorMin":[0,1],"anchorMax":[1,1],"pivot":[0.5,1]},"components":[{"type":"Image","sprite":"Atlas/ui/main/scene_mask"}]})"), GuiSystem::MaskHelper(), "t");
        n->SetOffsets({0,0},{0,0}); n->SetSize({1080, h}); n->SetLocalPosition({0, top, 0}); return n; };
    eng::Node* a = make(960, 1920);
    eng::Engine::RunFrame(); eng::Engine::CaptureScreenshot("/tmp/prev_a.png");
    // 1327 is 960 + 367, the top edge the mask tests expect of a closed curtain.
    a->SetLocalPosition({0, 1327, 0}); a->SetSize({1080, 2800});
    eng::Engine::RunFrame(); eng::Engine::CaptureScreenshot("/tmp/prev_b.png");
    eng::Engine::Shutdown();
}
