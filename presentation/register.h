#pragma once
// Registers this layer's component types under their template names, so templates and scenes can
// name them: CCGui, CCGUIRaycaster, GuiSystemHelper, Loader, GlGrapher, LrGrapher, CCProgressBar,
// CCLaunchScreen, CCLauncher. The app calls it once at start-up, before any scene loads. Screens
// register their own CCGui subclasses ("MainUI", ...) the same way.
void RegisterPresentationComponents();
