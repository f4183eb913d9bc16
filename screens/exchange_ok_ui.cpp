/*
 * Fills the reward popup in two stages: OnFirstUse looks up the nodes and keeps handles to them in
 * static fields, then the static LoadReward uses those handles to show one kind of reward and its
 * amount. LoadReward therefore needs OnFirstUse to have run first. A node that was not found is
 * logged and leaves an empty handle, which the later steps skip or report.
 */
#include "screens/exchange_ok_ui.h"

#include "engine/core/node.h"
#include "framework/cc_config.h"
#include "framework/cc_log.h"
#include "presentation/audio_system.h"
#include "presentation/gui_system.h"
#include "screens/menu_support.h"

void ExchangeOkUI::OnFirstUse() {
    menu::ReportGui(CCConfig::EventName::OPEN_GUI, ReportName);
    auto find = [this](const char* path) {
        eng::Node* n = node()->Find(path);
        if (!n) CCLog::E(std::string("ExchangeOkUI: no node ") + path);
        return n ? n->handle() : eng::Handle<eng::Node>();
    };
    coinBg_ = find("CoinBg");
    diamondBg_ = find("DiamondBg");
    coin_ = find("Coin");
    diamond_ = find("Diamond");
    exit_ = find("Exit");
    count_ = find("Count");
    if (eng::Node* exit = exit_.get()) AddClickEvent(exit, Callback::Of<&ExchangeOkUI::Close>(this));
}

void ExchangeOkUI::LoadReward(const Args& args) {
    const int amount = ArgInt(args, 0);
    const std::string kind = ArgString(args, 1);
    const bool isCoin = kind == "coin";
    const bool isGold = kind == "gold";
    // A popup opened again shows only the kind of this reward.
    menu::SetActive(coin_.get(), isCoin);
    menu::SetActive(coinBg_.get(), isCoin);
    menu::SetActive(diamond_.get(), isGold);
    menu::SetActive(diamondBg_.get(), isGold);
    if (isCoin) Spin(coinBg_.get());
    if (isGold) Spin(diamondBg_.get());
    menu::SetText(count_.get(), std::to_string(amount));
}

void ExchangeOkUI::Spin(eng::Node* background) {
    if (!background) return;
    if (spin_) eng::Tween::Kill(spin_);
    // The turn starts from 0 so that the tween covers the whole angle: 36000 degrees in 600 s is
    // 60 degrees a second. Starting from a leftover angle would change that speed.
    background->SetLocalRotation(0);
    // Linear: an even turn, one every 6 s.
    spin_ = eng::Tween::LocalRotateTo(background, SpinAngle, SpinSeconds, eng::RotateMode::FastBeyond360)
                .SetEase(eng::Ease::Linear);
}

void ExchangeOkUI::Close(const Args& /*args*/) {
    AudioSystem::Play("GUI", "click", false, 1.0f);
    menu::ReportGui(CCConfig::EventName::CLOSE_GUI, ReportName);
    GuiSystem::Remove(node()->name());
}
