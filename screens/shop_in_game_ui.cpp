/*
 * Sells one kind of item during a level, for coins or for watching a video. Opening it shows
 * either the video button or the coin panel, and SetData chooses the item. The quantity and total
 * are kept in the labels, which ClickOk reads back as numbers. Both ways of paying add the item to
 * the record, save, send UPDATE_ITEM_COUNT so the HUD can rewrite its button, and close the shop.
 */
#include "screens/shop_in_game_ui.h"

#include "data/data_system.h"
#include "data/data_tables.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/cc_config.h"
#include "framework/cc_log.h"
#include "framework/msg_system.h"
#include "presentation/audio_system.h"
#include "presentation/gui_system.h"
#include "screens/menu_support.h"
#include "sdk/sdk_bridger.h"

void ShopInGameUI::OnFirstUse() {
    menu::ReportGui(CCConfig::EventName::OPEN_GUI, "ShopInGameUI");
    user_ = &DataSystem::GetUser();
    AudioSystem::Play("USER", "click", false, 1.0f);
    // Comes before AddButtonEvent and ShowPanels, which work through the handles found here.
    FindNodes();
    AddButtonEvent();
    LoadSprite();
    LoadItemPrice();
    Listen(true);
    ShowPanels();
}

// Nodes, buttons, sprites and prices remain from the first use. Closing stopped the listeners, and
// a video may have become ready or run out since, so those two parts are redone.
void ShopInGameUI::OnReuse() {
    user_ = &DataSystem::GetUser();
    Listen(true);
    ShowPanels();
}

void ShopInGameUI::FindNodes() {
    auto find = [this](const char* path) {
        eng::Node* n = node()->Find(path);
        // A missing node is logged and gives an empty handle, so the rest of the shop still opens.
        if (!n) CCLog::E(std::string("ShopInGameUI: no node ") + path);
        return n ? n->handle() : eng::Handle<eng::Node>();
    };
    iconImage_ = find("BottomLayer/Icon");
    countText_ = find("BottomLayer/Count");
    coinPanel_ = find("BottomLayer/CoinPanel");
    vedioBut_ = find("BottomLayer/VedioBut");
    priceText_ = find("BottomLayer/CoinPanel/Price");
    userCoin_ = find("BottomLayer/CoinPanel/UserCoin");
}

void ShopInGameUI::AddButtonEvent() {
    if (eng::Node* panel = coinPanel_.get()) {
        if (eng::Node* up = panel->Find("pgUp"))
            AddClickEvent(up, Callback::Of<&ShopInGameUI::ClickpgUp>(this));
        if (eng::Node* down = panel->Find("pgDown"))
            AddClickEvent(down, Callback::Of<&ShopInGameUI::ClickDown>(this));
        if (eng::Node* ok = panel->Find("Ok")) AddClickEvent(ok, Callback::Of<&ShopInGameUI::ClickOk>(this));
    }
    if (eng::Node* exit = node()->Find("Exit")) AddClickEvent(exit, Callback::Of<&ShopInGameUI::Close>(this));
    if (eng::Node* video = vedioBut_.get())
        AddClickEvent(video, Callback::Of<&ShopInGameUI::ShowVideo>(this));
}

void ShopInGameUI::LoadSprite() {
    for (size_t k = 0; k < itemSprites_.size(); ++k) {
        itemSprites_[k] = eng::Resources::LoadSprite(ItemSprites[k]);
        if (!itemSprites_[k]) CCLog::E(std::string("ShopInGameUI: no sprite ") + ItemSprites[k]);
    }
}

void ShopInGameUI::LoadItemPrice() {
    // Table records count from 1 while the array counts from 0: priceArr_[0] comes from "item1".
    for (size_t k = 0; k < priceArr_.size(); ++k)
        priceArr_[k] = DataRecord("itemInfo", "item" + std::to_string(k + 1)).GetInt("price");
}

void ShopInGameUI::Listen(bool on) {
    // Close and OnClose both ask to stop listening; this test turns the second request into
    // nothing.
    if (on == listening_) return;
    listening_ = on;
    auto video = Callback::Of<&ShopInGameUI::ShowVideoCB>(this);
    auto coin = Callback::Of<&ShopInGameUI::UpDateCoin>(this);
    if (on) {
        MsgSystem::Add(AdsType::ADS_VIDEO, video);
        MsgSystem::Add(CCConfig::MsgKey::UPDATE_COIN, coin);
    } else {
        MsgSystem::Remove(AdsType::ADS_VIDEO, video);
        MsgSystem::Remove(CCConfig::MsgKey::UPDATE_COIN, coin);
    }
}

void ShopInGameUI::ShowPanels() {
    SdkBridger* bridge = menu::Bridge();
    // Without a bridge there is no video to offer, and the coin panel is shown.
    const bool video = bridge && bridge->IsVideoReady();
    menu::SetActive(vedioBut_.get(), video);
    menu::SetActive(coinPanel_.get(), !video);
}

// Checks the index before it reaches the price and sprite arrays; a bad one is logged and leaves
// the previous item in place. A valid one starts again at quantity 1, with the total equal to the
// unit price.
void ShopInGameUI::SetData(int index) {
    if (index < 0 || index >= static_cast<int>(ItemKeys.size())) {
        CCLog::E("ShopInGameUI: no item kind " + std::to_string(index));
        return;
    }
    curIndex_ = index;
    price_ = priceArr_[static_cast<size_t>(index)];
    if (eng::Image* icon = menu::ImageOf(iconImage_.get()))
        icon->SetSprite(itemSprites_[static_cast<size_t>(index)]);
    menu::SetText(countText_.get(), "1");
    menu::SetText(priceText_.get(), std::to_string(price_));
    UpDateCoin({});
}

// The label is the one place the quantity is stored, so changing its text format would change what
// is bought. A missing label counts as 1.
int ShopInGameUI::Quantity() const {
    eng::Text* t = menu::TextOf(countText_.get());
    return t ? menu::ParseInt(t->text(), 1) : 1;
}

// Writes both labels together so that they agree: at a price of 50, a quantity of 3 shows 150.
void ShopInGameUI::SwitchItem(int n) {
    menu::SetText(countText_.get(), std::to_string(n));
    menu::SetText(priceText_.get(), std::to_string(n * price_));
}

// The "pgDown" button raises the quantity and "pgUp" lowers it.
void ShopInGameUI::ClickDown(const Args& /*args*/) {
    SwitchItem(Quantity() + 1);
}

void ShopInGameUI::ClickpgUp(const Args& /*args*/) {
    const int n = Quantity() - 1;
    // At quantity 1, n is 0 and the labels stay as they are, so an order holds at least one item.
    if (n > 0) SwitchItem(n);
}

void ShopInGameUI::UpDateCoin(const Args& /*args*/) {
    if (user_) menu::SetText(userCoin_.get(), std::to_string(user_->GetInfo("coin")));
}

void ShopInGameUI::ClickOk(const Args& /*args*/) {
    if (!user_) return;
    eng::Text* priceLabel = menu::TextOf(priceText_.get());
    // The total charged is the one on display. A missing label gives -1, which the test below
    // refuses.
    const int total = priceLabel ? menu::ParseInt(priceLabel->text(), -1) : -1;
    const int quantity = Quantity();
    // Strictly more coins than the total are needed.
    if (total < 0 || total >= user_->GetInfo("coin")) {
        GuiSystem::AddTips("Not Enough");
        eng::Tween::Delay(
            ShopDelay,
            [h = node()->handle(), this] {
                if (h) ShowShopUI();
            },
            node());
        return;
    }
    const std::string key = ItemKeys[static_cast<size_t>(curIndex_)];
    // Item and coins both change before the single save, so the purchase is not saved with one
    // half missing.
    user_->AddInfo(key, quantity);
    user_->AddInfo("coin", -total);
    DataSystem::SaveUser();
    // Sent after the record has changed, because the HUD reads the new count from there; curIndex_
    // doubles as the HUD's button index.
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_ITEM_COUNT, {curIndex_, key});
    GuiSystem::AddTips("GetReward: " + key + " x " + std::to_string(quantity));
    menu::ReportExchange(key);
    Close({});
}

void ShopInGameUI::ShowShopUI() {
    GuiSystem::Add("ShopUI");
}

void ShopInGameUI::ShowVideo(const Args& /*args*/) {
    // The reward is not given here: the outcome arrives as ADS_VIDEO and is handled in
    // ShowVideoCB.
    if (SdkBridger* bridge = menu::Bridge()) bridge->ShowVideo(CCConfig::VideoTag::SCENE_ITEM_EXCHANGE);
}

void ShopInGameUI::ShowVideoCB(const Args& args) {
    if (!ArgBool(args, 1)) {
        GuiSystem::AddTips("GetReward Fail");
        Close({});
        return;
    }
    const char* tip = nullptr;
    // An index without a tip closes the shop before ItemKeys is read with it.
    switch (curIndex_) {
        case 0:
            tip = "GetReward: Bomb x 1";
            break;
        case 1:
            tip = "GetReward: wind x 1";
            break;
        case 2:
            tip = "GetReward: scoreUp x 1";
            break;
        default:
            Close({});
            return;
    }
    if (!user_) return;
    const std::string key = ItemKeys[static_cast<size_t>(curIndex_)];
    user_->AddInfo(key, 1);
    // The item the player watched a video for is saved at once: waiting for the next save would
    // lose it if the app were closed before then.
    DataSystem::SaveUser();
    menu::ReportExchange(key);
    GuiSystem::AddTips(tip);
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_ITEM_COUNT, {curIndex_, key});
    Close({});
}

void ShopInGameUI::Close(const Args& args) {
    Listen(false);
    menu::ReportGui(CCConfig::EventName::CLOSE_GUI, "ShopInGameUI");
    CCGui::Close(args);
}

// Stops the listeners when the shop is closed by a route other than its own Close.
void ShopInGameUI::OnClose(const Args& args) {
    Listen(false);
    CCGui::OnClose(args);
}
