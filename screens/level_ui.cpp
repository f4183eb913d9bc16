/*
 * Shows the chosen level's record and the player's items, and changes those items through
 * purchases and rewarded videos. UpdateData redraws everything from the user record, while
 * Exchange and ShowVideoCB change the record, redraw just the slots concerned and save. The video
 * request and its reward are separate steps: ShowVedio only asks, and the answer comes back as a
 * message to ShowVideoCB. That works only while Listen is on, so each way of opening turns it on
 * and each way of leaving turns it off.
 */
#include "screens/level_ui.h"

#include "data/data_system.h"
#include "data/data_tables.h"
#include "engine/core/node.h"
#include "engine/tween/tween.h"
#include "framework/cc_config.h"
#include "framework/cc_game.h"
#include "framework/cc_log.h"
#include "framework/msg_system.h"
#include "presentation/audio_system.h"
#include "presentation/gui_system.h"
#include "screens/menu_support.h"
#include "sdk/sdk_bridger.h"

void LevelUI::OnFirstUse() {
    menu::ReportGui(CCConfig::EventName::OPEN_GUI, "LevelUI");
    user_ = &DataSystem::GetUser();
    Listen(true);
    BindButtons();
}

// Leaving turned listening off, so it has to be turned on again here. The user record is fetched
// again too, before anything is drawn from it.
void LevelUI::OnReuse() {
    user_ = &DataSystem::GetUser();
    Listen(true);
}

void LevelUI::BindButtons() {
    if (eng::Node* enter = node()->Find("Enter"))
        AddClickEvent(enter, Callback::Of<&LevelUI::EnterGame>(this));
    else
        CCLog::E("LevelUI: no Enter button");
    if (eng::Node* close = node()->Find("Close"))
        AddClickEvent(close, Callback::Of<&LevelUI::Close>(this));
    else
        CCLog::E("LevelUI: no Close button");
}

void LevelUI::Listen(bool on) {
    // The flag keeps the listener single and makes repeated calls harmless: EnterGame, Close and
    // OnClose may follow one another, and only the first of them removes it.
    if (on == listening_) return;
    listening_ = on;
    auto cb = Callback::Of<&LevelUI::ShowVideoCB>(this);
    if (on)
        MsgSystem::Add(AdsType::ADS_VIDEO, cb);
    else
        MsgSystem::Remove(AdsType::ADS_VIDEO, cb);
}

void LevelUI::UpdateData(const Args& /*args*/) {
    UpdateScore();
    UpdateItem();
}

void LevelUI::UpdateScore() {
    if (!user_) return;
    const int level = DataSystem::GetRuntimeData<int>("selectLevel");
    const int best = user_->GetInfo("level" + std::to_string(level) + "score");
    menu::SetText(node()->Find("LevelName"), "LEVEL" + std::to_string(level));
    // Without a score above 0 the label is blanked, which also clears the text of a level shown
    // earlier.
    menu::SetText(node()->Find("Score"), best > 0 ? std::to_string(best) : std::string());
    eng::Node* stars = node()->Find("Stars");
    const int earned = menu::EarnedStars(*user_, level);
    // With 2 stars earned, children 0 and 1 are switched on and the rest off, so stars left from
    // another level disappear.
    for (size_t i = 0; i < CCConfig::TargetPercents.size(); ++i)
        menu::SetActive(stars ? stars->GetChild(i) : nullptr, static_cast<int>(i) < earned);
}

// Callers bind a click only when a slot comes back. A missing slot is logged and gives null, and
// without a user record the count shows as 0.
eng::Node* LevelUI::UpdateItemNode(int index, const std::string& itemName) {
    eng::Node* items = node()->Find("Items");
    eng::Node* slot = items ? items->GetChild(static_cast<size_t>(index)) : nullptr;
    if (!slot) {
        CCLog::E("LevelUI: no item slot " + std::to_string(index));
        return nullptr;
    }
    menu::SetText(slot->Find("Label"), std::to_string(user_ ? user_->GetInfo(itemName) : 0));
    return slot;
}

void LevelUI::UpdateItem() {
    if (eng::Node* slot = UpdateItemNode(0, SlotKeys[0]))
        AddClickEvent(slot, Callback::Of<&LevelUI::ShowVedio>(this));
    eng::Node* progress = node()->Find("Progress");
    // Starts at 1 because slot 0 is paid for with a video and has no price. Slot number, key and
    // price travel with the click, so Exchange charges the same price that is written on the tag.
    for (int slot = 1; slot < SlotCount; ++slot) {
        const std::string key = SlotKeys[slot];
        const int price = DataRecord("itemInfo", "item" + std::to_string(slot)).GetInt("price");
        if (eng::Node* n = UpdateItemNode(slot, key))
            AddClickEvent(n, Callback::Of<&LevelUI::Exchange>(this), true, {slot, key, price});
        eng::Node* tag = progress ? progress->GetChild(static_cast<size_t>(slot)) : nullptr;
        menu::SetText(tag ? tag->Find("Label") : nullptr, std::to_string(price));
    }
}

void LevelUI::Exchange(const Args& args) {
    if (!user_) return;
    const int slot = ArgInt(args, 0);
    const std::string key = ArgString(args, 1);
    const int price = ArgInt(args, 2);
    if (key.empty()) return;
    // Having exactly the price is enough: 50 coins buy an item that costs 50.
    if (user_->GetInfo("coin") < price) {
        GuiSystem::AddTips("Not Enough");
        eng::Tween::Delay(
            ShopDelay,
            [h = node()->handle(), this] {
                // The screen may be gone when the delay ends, so the handle is tested before the
                // screen is used.
                if (h) OpenShopUI();
            },
            node());
        return;
    }
    user_->AddInfo("coin", -price);
    user_->AddInfo(key, 1);
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_COIN);
    // Slots 0 and 2 hold the same item, so a purchase in slot 2 must refresh both labels or slot 0
    // would show the old count.
    if (slot == 2) {
        UpdateItemNode(0, key);
        UpdateItemNode(2, key);
    } else {
        UpdateItemNode(slot, key);
    }
    GuiSystem::AddTips("GetReward: " + key + " x 1");
    menu::ReportExchange(key);
    // Saved after both changes, so the coins spent and the item gained reach the stored record
    // together.
    DataSystem::SaveUser();
}

void LevelUI::OpenShopUI() {
    GuiSystem::Add("ShopUI");
}

void LevelUI::ShowVedio(const Args& /*args*/) {
    SdkBridger* bridge = menu::Bridge();
    if (!bridge || !bridge->IsVideoReady()) {
        GuiSystem::AddTips("No Vedio");
        return;
    }
    bridge->ShowVideo(CCConfig::VideoTag::ENTER_LEVEL_ITEM_FREE);
}

void LevelUI::ShowVideoCB(const Args& args) {
    // Without success the player gets a tip and the record stays untouched.
    if (!ArgBool(args, 1)) {
        GuiSystem::AddTips("GetReward Fail");
        return;
    }
    if (!user_) return;
    user_->AddInfo("wind", 1);
    UpdateItemNode(0, "wind");
    UpdateItemNode(2, "wind");
    DataSystem::SaveUser();
    GuiSystem::AddTips("GetReward: wind x 1");
}

void LevelUI::EnterGame(const Args& /*args*/) {
    GuiSystem::RemoveActiveUI(node()->name());
    // Listening stops before the exit motion begins, so a video answer that arrives during the
    // motion pays nothing here.
    Listen(false);
    menu::ReportGui(CCConfig::EventName::CLOSE_GUI, "LevelUI");
    Exit(Callback::Of<&LevelUI::EnterIn>());
}

void LevelUI::EnterIn(const Args& /*args*/) {
    AudioSystem::Play("GUI", "click", false, 1.0f);
    CCGame::Start();
}

void LevelUI::Close(const Args& args) {
    Listen(false);
    menu::ReportGui(CCConfig::EventName::CLOSE_GUI, "LevelUI");
    CCGui::Close(args);
}

void LevelUI::OnClose(const Args& args) {
    // Also when the screen is cleared away by a scene switch: a hidden level screen must not
    // go on paying for videos meant for other screens.
    Listen(false);
    CCGui::OnClose(args);
}
