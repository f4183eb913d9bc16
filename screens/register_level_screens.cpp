/*
 * Ties component names to the C++ classes built for them, so that level templates can name their
 * screens as text; it fills the registry and creates no screen, which is why it must run before
 * templates are built.
 */
#include "screens/register_level_screens.h"

#include "engine/core/component.h"
#include "screens/defeat_ui.h"
#include "screens/guide_ui.h"
#include "screens/pause_ui.h"
#include "screens/scene_ui.h"
#include "screens/success_ui.h"
#include "screens/task_ui.h"

void RegisterLevelScreens() {
    eng::ComponentRegistry::Register<SceneUI>("SceneUI");
    eng::ComponentRegistry::Register<TaskUI>("TaskUI");
    eng::ComponentRegistry::Register<GuideUI>("GuideUI");
    eng::ComponentRegistry::Register<SuccessUI>("SuccessUI");
    eng::ComponentRegistry::Register<SuccessUICoinAnim>("SuccessUICoinAnim");
    eng::ComponentRegistry::Register<DefeatUI>("DefeatUI");
    eng::ComponentRegistry::Register<PauseUI>("PauseUI");
}
