// temporary: renders screens to PNG for a look
#include <gtest/gtest.h>
#include "app/game_app.h"
#include "data/data_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "presentation/gui_system.h"
#include "screens/exchange_ok_ui.h"
#include "support/temp_dir.h"

// Boots the whole game headless at 540 by 960, seeds a user, then opens screens one after another
// and writes a PNG of each. Only the start-up steps are asserted; the pictures are for a person to
// look at.
TEST(Snap, Screens) {
    testsupport::TempDir data;
    eng::EngineOptions o;
    o.headless = true; o.dataDir = data.path(); o.resourcesDir = FIZZ_RESOURCES_DIR; o.audio = false;
    o.firstScene.clear(); o.width = 540; o.height = 960;
    ASSERT_TRUE(eng::Engine::Init(o));
    RegisterGameComponents();
    InstallGameServices();
    ASSERT_TRUE(eng::SceneManager::LoadSceneNow("Main"));
    eng::Engine::RunSeconds(3);
    auto& u = DataSystem::GetUser();
    // Seeded before the first screen is added, so that the screens are opened on these values.
    u.SetInfo("hasPlayedLevel", 23); u.SetInfo("coin", 12345); u.SetInfo("gold", 678);
    u.SetInfo("level24score", 0); u.SetInfo("level23score", 999999);
    GuiSystem::Add("ChapterUI");
    eng::Engine::RunSeconds(1);
    eng::Engine::CaptureScreenshot("/tmp/menu/snap_chapter.png");
    DataSystem::SetRuntimeData("selectLevel", 23);
    GuiSystem::Add("LevelUI");
    eng::Engine::RunSeconds(1);
    eng::Engine::CaptureScreenshot("/tmp/menu/snap_level.png");
    GuiSystem::Add("StoreTip");
    eng::Engine::RunSeconds(1);
    eng::Engine::CaptureScreenshot("/tmp/menu/snap_storetip.png");
    // Taken away so that it does not appear in the popup's pictures; the chapter and level screens
    // are not removed.
    GuiSystem::Remove("StoreTip");
    GuiSystem::Add("ExchangeOkUI", Callback::Of<&ExchangeOkUI::LoadReward>(), {320, std::string("gold")});
    // Two pictures of one popup, about 0.2 s and 1.7 s after it is added, show it early and later
    // on.
    eng::Engine::RunSeconds(0.2f);
    eng::Engine::CaptureScreenshot("/tmp/menu/snap_ok_early.png");
    eng::Engine::RunSeconds(1.5f);
    eng::Engine::CaptureScreenshot("/tmp/menu/snap_ok.png");
    eng::Engine::Shutdown();
}
