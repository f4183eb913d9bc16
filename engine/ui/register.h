#pragma once
// Registers the UI toolkit's component types with ComponentRegistry, so templates can name them:
// Canvas, GraphicRaycaster, RectMask2D (also as "Mask"), Image, RawImage, Text, Button,
// ScrollView, EventSystem. The engine's module table (engine/setup) calls it.
namespace eng {
void RegisterUiComponents();
}
