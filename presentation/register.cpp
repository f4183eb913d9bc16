/*
 * Fills the engine's component registry, pairing each of this layer's component classes with the
 * string it is looked up by.
 */
#include "presentation/register.h"

#include "engine/core/component.h"
#include "presentation/asset_lib.h"
#include "presentation/cc_gui.h"
#include "presentation/graphic_system.h"
#include "presentation/gui_system.h"
#include "presentation/launch.h"

// The strings are part of the data format, as in "type": "CCLauncher": if a class is renamed, its
// string must stay or the data must change too.
void RegisterPresentationComponents() {
    eng::ComponentRegistry::Register<CCGui>("CCGui");
    eng::ComponentRegistry::Register<CCGUIRaycaster>("CCGUIRaycaster");
    eng::ComponentRegistry::Register<GuiSystemHelper>("GuiSystemHelper");
    eng::ComponentRegistry::Register<Loader>("Loader");
    eng::ComponentRegistry::Register<GlGrapher>("GlGrapher");
    eng::ComponentRegistry::Register<LrGrapher>("LrGrapher");
    eng::ComponentRegistry::Register<CCProgressBar>("CCProgressBar");
    eng::ComponentRegistry::Register<CCLaunchScreen>("CCLaunchScreen");
    eng::ComponentRegistry::Register<CCLauncher>("CCLauncher");
}
