/*
 * Ties each UI component class to the name that data uses for it in "type", with one registry call
 * per name.
 */
#include "engine/ui/register.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"

namespace eng {

void RegisterUiComponents() {
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<GraphicRaycaster>("GraphicRaycaster");
    ComponentRegistry::Register<RectMask2D>("RectMask2D");
    // A second name for the same class: both entries stand for RectMask2D, so either one clips the
    // subtree to the node's rectangle.
    ComponentRegistry::Register<RectMask2D>("Mask");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<RawImage>("RawImage");
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<ScrollView>("ScrollView");
    ComponentRegistry::Register<EventSystem>("EventSystem");
}

}  // namespace eng
