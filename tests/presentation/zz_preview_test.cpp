#include <gtest/gtest.h>
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/core/template.h"
#include "presentation/launch.h"
#include "presentation/gui_system.h"
#include "presentation/register.h"
#include "framework/timer_system.h"
TEST(Preview, Shots) {
    eng::EngineOptions o; o.headless = true; o.width = 540; o.height = 960; o.audio = false; o.firstScene = "";
    o.resourcesDir = FIZZ_RESOURCES_DIR; o.dataDir = "/tmp/prevdata";
    ASSERT_TRUE(eng::Engine::Init(o));
    RegisterPresentationComponents();
    eng::Node* s = eng::Instantiate(eng::Resources::LoadTemplate("Prefab/LaunchScreen"), nullptr);
    auto* ls = s->GetComponent<CCLaunchScreen>(); ls->delayTime = 100;
    eng::Engine::RunFrame();
    ls->ccProgressBar()->SetProgress(0.6f);
    eng::Engine::CaptureScreenshot("/tmp/prev_launch.png");
    eng::Node::Destroy(s);
    GuiSystem::Init();
    GuiSystem::AddTips("Out Of Moves!");
    GuiSystem::StartMask(true, MaskType::UTOD);
    for (int i = 0; i < 30; ++i) eng::Engine::RunFrame();
    eng::Engine::CaptureScreenshot("/tmp/prev_mask.png");
    eng::Engine::Shutdown();
}
