/*
 * Ties the component names used in templates to the C++ classes behind them, for the renderer and
 * the UI alike. The strings are what templates contain, so renaming a class must leave its string
 * alone, and a new component type needs its own line here.
 */
#include "engine/render/register.h"

#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particles.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"

namespace eng {

void RegisterRenderComponents() {
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<GraphicRaycaster>("GraphicRaycaster");
    ComponentRegistry::Register<RectMask2D>("RectMask2D");
    // A second name for the same class: "Mask" in a template also makes a RectMask2D.
    ComponentRegistry::Register<RectMask2D>("Mask");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<RawImage>("RawImage");
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<ScrollView>("ScrollView");
    ComponentRegistry::Register<EventSystem>("EventSystem");
    ComponentRegistry::Register<LineRenderer>("LineRenderer");
    ComponentRegistry::Register<ParticleEffect>("ParticleEffect");
}

}  // namespace eng
