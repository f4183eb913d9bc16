#pragma once
// The steps this layer contributes to the game states (CCGame::Services). The app fills the
// services at start-up and puts the other layers' steps around these:
//
//   CCGame::Services s;
//   InstallPresentationServices(s);
//   s.init = [] { SdkBridger::Init(); AssetLib::Init(); };
//   s.launchServices = [] { GuiSystem::Init(); DataSystem::Init(); };
//   s.switchSceneWithMask = [](const std::string& n, bool r) { CachSystem::Clear();
//   GuiSystem::SwitchSceneWithMask(n, r); }; s.clearBeforeSceneSwitch = [] { CachSystem::Clear();
//   GuiSystem::Clear(); }; CCGame::SetServices(std::move(s));
#include "framework/cc_game.h"

/// init: AssetLib::Init. launchServices: GuiSystem::Init. beginServices: open "MainUI".
/// switchSceneWithMask: GuiSystem::SwitchSceneWithMask. clearBeforeSceneSwitch: GuiSystem::Clear.
void InstallPresentationServices(CCGame::Services& services);
