#pragma once
// Registers the renderer's and the UI toolkit's component types with ComponentRegistry, so
// templates can name them: Camera, Canvas, GraphicRaycaster, RectMask2D, Image, RawImage, Text,
// Button, ScrollView, EventSystem, LineRenderer, ParticleEffect. Engine::Init calls it.
namespace eng {
void RegisterRenderComponents();
}
