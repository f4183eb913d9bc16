#pragma once
// The level's screens and the components their templates name: the HUD ("SceneUI"), the
// briefing ("TaskUI"), the guide ("GuideUI"), the end screens ("SuccessUI" with its
// "SuccessUICoinAnim", "DefeatUI") and the pause screen ("PauseUI"). The bomb prompt
// ("SelectBallUI") is a plain CCGui and needs nothing here.

/// Registers them with the component registry under those names. Call once at start-up, before
/// any template is built.
void RegisterLevelScreens();
