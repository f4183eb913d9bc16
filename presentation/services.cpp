/*
 * Plugs this layer's asset and GUI calls into the game's service hooks.
 */
#include "presentation/services.h"

#include "presentation/asset_lib.h"
#include "presentation/gui_system.h"

// The lambdas capture nothing, so they stay valid after this returns; a hook assigned again later
// replaces the one set here.
void InstallPresentationServices(CCGame::Services& services) {
    services.init = [] { AssetLib::Init(); };
    services.launchServices = [] { GuiSystem::Init(); };
    services.beginServices = [] { GuiSystem::Add("MainUI", {}, {}); };
    services.switchSceneWithMask = [](const std::string& sceneName, bool needReload) {
        GuiSystem::SwitchSceneWithMask(sceneName, needReload);
    };
    services.clearBeforeSceneSwitch = [] { GuiSystem::Clear(); };
}
