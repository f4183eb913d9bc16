/*
 * Looks up the reward popup's nodes on first use and keeps them in one record per engine run, so
 * that the static opening callback can fill the popup without an instance. The lookup has to come
 * first: with empty handles the callback skips the icons and the shine and only logs the missing
 * text.
 */
#include "screens/exchange_ok_ui.h"

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/tween/tween.h"
#include "framework/cc_config.h"
#include "framework/cc_log.h"
#include "presentation/audio_system.h"
#include "presentation/gui_system.h"
#include "screens/menu_support.h"

namespace {
// The popup's nodes, kept for LoadReward (which has no instance at hand), and its shine's tween.
struct PopupParts {
    eng::Handle<eng::Node> coinBg, diamondBg, coin, diamond, exit, count;
    eng::TweenId spin = 0;
};
PopupParts& Parts() {
    return eng::RunState<PopupParts>();
}
}  // namespace

void ExchangeOkUI::OnFirstUse() {
    menu::ReportGui(CCConfig::EventName::OPEN_GUI, ReportName);
    // A missing node is logged and becomes an empty handle, so the other parts are still found and
    // bound.
    auto find = [this](const char* path) {
        eng::Node* n = node()->Find(path);
        if (!n) CCLog::E(std::string("ExchangeOkUI: no node ") + path);
        return n ? n->handle() : eng::Handle<eng::Node>();
    };
    PopupParts& p = Parts();
    p.coinBg = find("CoinBg");
    p.diamondBg = find("DiamondBg");
    p.coin = find("Coin");
    p.diamond = find("Diamond");
    p.exit = find("Exit");
    p.count = find("Count");
    if (eng::Node* exit = p.exit.get()) AddClickEvent(exit, Callback::Of<&ExchangeOkUI::Close>(this));
}

void ExchangeOkUI::LoadReward(const Args& args) {
    const int amount = ArgInt(args, 0);
    const std::string kind = ArgString(args, 1);
    const bool isCoin = kind == "coin";
    const bool isGold = kind == "gold";
    PopupParts& p = Parts();
    // A popup opened again shows only the kind of this reward.
    menu::SetActive(p.coin.get(), isCoin);
    menu::SetActive(p.coinBg.get(), isCoin);
    menu::SetActive(p.diamond.get(), isGold);
    menu::SetActive(p.diamondBg.get(), isGold);
    if (isCoin) Spin(p.coinBg.get());
    if (isGold) Spin(p.diamondBg.get());
    menu::SetText(p.count.get(), std::to_string(amount));
}

void ExchangeOkUI::Spin(eng::Node* background) {
    if (!background) return;
    PopupParts& p = Parts();
    // Coins and gold share one tween id, so the shine started for the previous reward stops before
    // another begins.
    if (p.spin) eng::Tween::Kill(p.spin);
    // Starting from 0 makes the way to SpinAngle exactly -36000 / 360 = -100 whole turns; a
    // leftover angle would change the distance and with it the speed.
    background->SetLocalRotation(0);
    // Linear: an even turn, one every 6 s.
    p.spin = eng::Tween::LocalRotateTo(background, SpinAngle, SpinSeconds, eng::RotateMode::FastBeyond360)
                 .SetEase(eng::Ease::Linear);
}

void ExchangeOkUI::Close(const Args& /*args*/) {
    AudioSystem::Play("GUI", "click", false, 1.0f);
    menu::ReportGui(CCConfig::EventName::CLOSE_GUI, ReportName);
    GuiSystem::Remove(node()->name());
}
