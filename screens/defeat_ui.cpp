/*
 * Runs the screen shown after a lost level, with the score, the level targets, a restart button
 * and an offer to continue for extra steps. The offer can be paid by video or by coins, and both
 * ways end in TakeOffer, which grants the steps and saves the user. The video answer arrives later
 * as an ADS_VIDEO message, so the screen subscribes just before showing the video and unsubscribes
 * on the answer, on a granted offer or on close.
 */
#include "screens/defeat_ui.h"

#include <string>

#include "data/cc_user.h"
#include "data/data_system.h"
#include "data/data_tables.h"
#include "engine/core/node.h"
#include "engine/ui/text.h"
#include "framework/cc_config.h"
#include "framework/cc_game.h"
#include "framework/cc_log.h"
#include "framework/cc_scene.h"
#include "framework/cs_extensions.h"
#include "framework/msg_system.h"
#include "level/level_manager.h"
#include "presentation/audio_system.h"
#include "presentation/gui_system.h"
#include "screens/success_ui.h"
#include "sdk/sdk_bridger.h"

namespace {

void Report(CCConfig::EventType type, CCConfig::EventName name, const std::string& data) {
    if (SdkBridger* sdk = SdkBridger::GetInstance()) sdk->PostDesignEvent(type, name, data);
}

// Steps and price are read from the "continue" record at each call, so the labels and the payment
// use the same source.
int OfferSteps() {
    return DataRecord("itemInfo", "continue").GetInt("steps");
}

int OfferPrice() {
    return DataRecord("itemInfo", "continue").GetInt("price");
}

}  // namespace

void DefeatUI::OnFirstUse() {
    Report(CCConfig::EventType::GUI, CCConfig::EventName::OPEN_GUI, "DefeatUI");
    AudioSystem::Play("USER", "defeat", false, 1.0f);
    if (eng::Node* restart = node()->Find("Restart"))
        AddClickEvent(restart, Callback::Of<&DefeatUI::Restart>(this));
    if (eng::Node* video = node()->Find("Continue/Video"))
        AddClickEvent(video, Callback::Of<&DefeatUI::WatchVideo>(this));
    if (eng::Node* coins = node()->Find("Continue/Coins"))
        AddClickEvent(coins, Callback::Of<&DefeatUI::PayCoins>(this));
    LevelManager* level = LevelManager::GetInstance();
    if (eng::Node* label = node()->Find("Score"); label && level && level->ccScene())
        if (auto* text = label->GetComponent<eng::Text>())
            text->SetText(std::to_string(level->ccScene()->GetTemp("score")));
}

void DefeatUI::UpdateData(const Args& /*args*/) {
    LevelManager* level = LevelManager::GetInstance();
    if (level && level->ccScene()) ShowLevelTargets(node(), *level->ccScene());
    ShowOffer();
}

// The offer is visible only while a level exists, can still be continued and the record grants at
// least one step. With steps = 5 both buttons read "+5 steps", and the price label belongs to the
// coin button alone.
void DefeatUI::ShowOffer() {
    LevelManager* level = LevelManager::GetInstance();
    eng::Node* offer = node()->Find("Continue");
    if (!offer) return;
    const int steps = OfferSteps();
    offer->SetActive(level && level->CanContinue() && steps > 0);
    const std::string label = "+" + std::to_string(steps) + " steps";
    for (const char* path : {"Video/Text", "Coins/Text"})
        if (eng::Node* n = offer->Find(path))
            if (auto* text = n->GetComponent<eng::Text>()) text->SetText(label);
    if (eng::Node* n = offer->Find("Coins/Price/Label"))
        if (auto* text = n->GetComponent<eng::Text>()) text->SetText(std::to_string(OfferPrice()));
}

// Safe to call repeatedly: listening_ keeps the callback from being added twice, so pressing the
// video button again cannot make one answer count double.
void DefeatUI::Listen(bool on) {
    if (on == listening_) return;
    listening_ = on;
    auto cb = Callback::Of<&DefeatUI::OnVideo>(this);
    if (on)
        MsgSystem::Add(AdsType::ADS_VIDEO, cb);
    else
        MsgSystem::Remove(AdsType::ADS_VIDEO, cb);
}

void DefeatUI::WatchVideo(const Args& /*args*/) {
    AudioSystem::Play("GUI", "click", false, 1.0f);
    LevelManager* level = LevelManager::GetInstance();
    SdkBridger* sdk = SdkBridger::GetInstance();
    if (!level || !level->CanContinue()) return;
    if (!sdk || !sdk->IsVideoReady()) {
        GuiSystem::AddTips("No Video");
        return;
    }
    // Subscribing comes before ShowVideo so that an answer sent during that call is not missed.
    Listen(true);
    sdk->ShowVideo(CCConfig::VideoTag::CONTINUE_STEPS);
}

// [tag, success]. Only the answer to this screen's own request counts: another screen's video
// (a tag of its own) pays nothing here.
void DefeatUI::OnVideo(const Args& args) {
    const std::string tag = ArgString(args, 0);
    // An answer without a tag is accepted as this screen's own. A foreign tag returns before
    // Listen(false), so the wait for the right answer goes on.
    if (!tag.empty() && tag != CSExtensions::EnumToString(CCConfig::VideoTag::CONTINUE_STEPS)) return;
    Listen(false);
    // After a failed video the player can press the button again, and WatchVideo then subscribes
    // anew.
    if (!ArgBool(args, 1)) {
        CCLog::I("Continue: the video did not finish, nothing paid");
        GuiSystem::AddTips("GetReward Fail");
        return;
    }
    TakeOffer("video");
}

void DefeatUI::PayCoins(const Args& /*args*/) {
    AudioSystem::Play("GUI", "click", false, 1.0f);
    LevelManager* level = LevelManager::GetInstance();
    // Checked again at the press, because the offer's visibility was settled earlier, in
    // ShowOffer.
    if (!level || !level->CanContinue()) return;
    CCUser& user = DataSystem::GetUser();
    const int price = OfferPrice();
    // A balance equal to the price is enough: at a price of 100, 100 coins pay and leave 0, while
    // 99 are refused with nothing taken.
    if (user.GetInfo("coin") < price) {
        GuiSystem::AddTips("Not Enough");
        return;
    }
    user.AddInfo("coin", -price);
    // Sent after the deduction so that listeners reading the balance see the new amount.
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_COIN);
    TakeOffer("coins");
}

void DefeatUI::TakeOffer(const char* how) {
    LevelManager* level = LevelManager::GetInstance();
    if (!level) return;
    // Needed for the coin path: a video answer still outstanding must not grant the steps a second
    // time.
    Listen(false);
    CCLog::I(std::string("Continue paid by ") + how);
    Report(CCConfig::EventType::EXCHANGE, CCConfig::EventName::EXCHANGE_ITEM, "continue");
    // The tip appears only if the level accepted the steps. The save below runs either way, so a
    // coin deduction is stored too.
    if (level->ContinueWithSteps(OfferSteps()))
        GuiSystem::AddTips("GetReward: steps x " + std::to_string(OfferSteps()));
    DataSystem::SaveUser();
}

void DefeatUI::OnClose(const Args& args) {
    // Also when a scene switch clears the screen away: no later video pays into another level.
    Listen(false);
    CCGui::OnClose(args);
}

void DefeatUI::Restart(const Args& /*args*/) {
    AudioSystem::Play("GUI", "click", false, 1.0f);
    // The close is reported here because OnClose itself posts no event.
    Report(CCConfig::EventType::GUI, CCConfig::EventName::CLOSE_GUI, "DefeatUI");
    CCGame::Start();
}
