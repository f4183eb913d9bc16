#pragma once
// MainUI: the main menu, the first screen after launch and the one the game returns to from a
// level. It plays the menu music and the animated logo and offers five buttons:
//
//   "BottomLayer/Buttons/Start"  → "ChapterUI" (with the click sound)
//   "BottomLayer/SignIn"         → "SignInUI"  (with the click sound)
//   "BottomLayer/Buttons/Shop"   → "ShopUI"    (with the click sound)
//   "BottomLayer/Buttons/Share"  → share "Fizzlebrook" / "Drag link and merge!" with a screenshot
//   "BottomLayer/Buttons/Rate"   → the store page (FIZZ_STORE_URL)
//
// The logo ("TopLayer/Logo") plays "animation" once and then "idle" for ever, queued 2 s after
// the entrance started; every entry to the menu replays it from the entrance. The screen keeps no
// state and listens to no message.
#include <string>

#include "framework/callback.h"
#include "presentation/cc_gui.h"

class MainUI : public CCGui {
  public:
    static constexpr const char* ShareTitle = "Fizzlebrook";
    static constexpr const char* ShareText = "Drag link and merge!";

    void OnFirstUse() override;
    /// A hidden menu shown again: the menu music again (a level played its own meanwhile).
    void OnReuse() override;

    /// args[0]: the name of the screen to open.
    void OpenSelectUI(const Args& args);
    void Share(const Args& args);
    void Rate(const Args& args);

  protected:
    void UpdateData(const Args& args) override;
    /// The back action at the main menu leaves the game (the browser's back leaves the page).
    bool OnBack() override { return false; }

  private:
    void PlayMusic();
    void PlayEnterAnim();
    void InitButtonEvents();
};
