#pragma once
// DefeatUI: shown when the steps ran out. It shows the score and how far the level's target got
// (the panels of the success screen), and "Restart" plays the same level again. Once per attempt
// it also offers "+5 steps" (the "itemInfo" record "continue": steps and coin price), paid by a
// rewarded video ("Continue/Video", tag CONTINUE_STEPS) or by coins ("Continue/Coins"); taking
// it closes the screen and the level goes on. A video that is not ready, fails or is refused
// pays nothing and leaves the screen as it was, as do too few coins. A paid continue is saved
// (the coins) and reported as the exchange "continue", as the other video rewards are.
#include "presentation/cc_gui.h"

class DefeatUI : public CCGui {
  public:
    void OnFirstUse() override;
    void UpdateData(const Args& args) override;
    void OnClose(const Args& args) override;

  private:
    void Restart(const Args& args);
    void ShowOffer();
    void WatchVideo(const Args& args);
    void OnVideo(const Args& args);
    void PayCoins(const Args& args);
    void TakeOffer(const char* how);
    void Listen(bool on);
    bool listening_ = false;
};
