#pragma once
// ExchangeOkUI: the popup that shows what was received, coins or gold (drawn as a diamond), over
// a slowly spinning shine. Callers open it with LoadReward as the opening callback:
//
//   GuiSystem::Add("ExchangeOkUI", Callback::Of<&ExchangeOkUI::LoadReward>(), {reward, std::string("coin")});
//
// "Exit" closes it (with the click).
#include "framework/callback.h"
#include "presentation/cc_gui.h"

namespace eng {
class Node;
}

class ExchangeOkUI : public CCGui {
  public:
    /// The analytics name of this popup.
    static constexpr const char* ReportName = "ExchangOkUI";
    /// The shine turns to this angle over SpinSeconds: 100 clockwise turns, one every 6 s.
    static constexpr float SpinAngle = -36000;
    static constexpr float SpinSeconds = 600;

    void OnFirstUse() override;
    void Close(const Args& args) override;

    /// args = [amount (int), kind ("coin" or "gold")]: shows that kind's icon and shine, spinning,
    /// and the amount. Any other kind shows no icon. Acts on the popup opened last.
    static void LoadReward(const Args& args);

  private:
    static void Spin(eng::Node* background);
};
