/*
 * Fills the two offer lists from the data tables and turns taps on them into exchanges. Message
 * subscriptions are made on first use and again on reuse, and dropped in OnClose, while node
 * handles and the close and tab buttons are set up once. A coin trade finishes inside
 * ExchangeCoin, whose dispatches come back to UpdateCoin and UpdateGold to redraw the balances. A
 * gold purchase leaves through the SDK bridge, and its outcome returns as messages to ExchangeCB
 * or OnGoldCredited.
 */
#include "screens/shop_ui.h"

#include "data/data_system.h"
#include "data/data_tables.h"
#include "engine/core/node.h"
#include "engine/ui/image.h"
#include "framework/cc_config.h"
#include "framework/cc_log.h"
#include "framework/msg_system.h"
#include "presentation/gui_system.h"
#include "screens/exchange_ok_ui.h"
#include "screens/menu_support.h"
#include "screens/purchase_ledger.h"
#include "sdk/sdk_bridger.h"

// FindNodes has to run before InitButtonEvents, which reads the toggle handles that it stores.
void ShopUI::OnFirstUse() {
    user_ = &DataSystem::GetUser();
    FindNodes();
    RegisterEvents();
    InitButtonEvents();
}

// Node handles and the close and tab buttons stay from the first use; only the user pointer and
// the subscriptions that OnClose removed are renewed.
void ShopUI::OnReuse() {
    user_ = &DataSystem::GetUser();
    RegisterEvents();
}

// A path that is not found is logged and kept as an empty handle, so a missing node does not stop
// the screen from opening.
void ShopUI::FindNodes() {
    auto find = [this](const char* path) {
        eng::Node* n = node()->Find(path);
        if (!n) CCLog::E(std::string("ShopUI: no node ") + path);
        return n ? n->handle() : eng::Handle<eng::Node>();
    };
    coinLabel_ = find("CoinLabel");
    goldLabel_ = find("GoldLabel");
    contentOfCoin_ = find("CoinContent");
    contentOfGold_ = find("GoldContent");
    coinToggle_ = find("CoinToggle");
    goldToggle_ = find("GoldToggle");
}

// The listening_ flag lets both entry points call this freely: a second call returns before adding
// the same callbacks again, so one message is not handled twice.
void ShopUI::RegisterEvents() {
    if (listening_) return;
    listening_ = true;
    MsgSystem::Add(CCConfig::MsgKey::UPDATE_COIN, Callback::Of<&ShopUI::UpdateCoin>(this));
    MsgSystem::Add(CCConfig::MsgKey::UPDATE_GOLD, Callback::Of<&ShopUI::UpdateGold>(this));
    MsgSystem::Add(ProductType::PRODUCT_IGNORE, Callback::Of<&ShopUI::ExchangeCB>(this));
    MsgSystem::Add(PurchaseLedger::CreditedKey, Callback::Of<&ShopUI::OnGoldCredited>(this));
}

// Keys and callbacks must mirror RegisterEvents pair by pair; one added there but not removed here
// would keep pointing at this screen after it closes.
void ShopUI::UnregisterEvents() {
    if (!listening_) return;
    listening_ = false;
    MsgSystem::Remove(CCConfig::MsgKey::UPDATE_COIN, Callback::Of<&ShopUI::UpdateCoin>(this));
    MsgSystem::Remove(CCConfig::MsgKey::UPDATE_GOLD, Callback::Of<&ShopUI::UpdateGold>(this));
    MsgSystem::Remove(ProductType::PRODUCT_IGNORE, Callback::Of<&ShopUI::ExchangeCB>(this));
    MsgSystem::Remove(PurchaseLedger::CreditedKey, Callback::Of<&ShopUI::OnGoldCredited>(this));
}

void ShopUI::InitButtonEvents() {
    if (eng::Node* close = node()->Find("Close")) AddClickEvent(close, Callback::Of<&CCGui::Close>(this));
    // The trailing {0} and {1} are the arguments that SwitchToggle receives as its tab index.
    if (eng::Node* t = coinToggle_.get())
        AddClickEvent(t, Callback::Of<&ShopUI::SwitchToggle>(this), true, {0});
    if (eng::Node* t = goldToggle_.get())
        AddClickEvent(t, Callback::Of<&ShopUI::SwitchToggle>(this), true, {1});
}

// Ends on the coin tab at each data update, whichever tab was showing before.
void ShopUI::UpdateData(const Args& args) {
    UpdateCoin(args);
    UpdateGold(args);
    PopulateList();
    SwitchToggle({0});
}

void ShopUI::UpdateCoin(const Args& /*args*/) {
    if (user_) menu::SetText(coinLabel_.get(), std::to_string(user_->GetInfo("coin")));
}

void ShopUI::UpdateGold(const Args& /*args*/) {
    if (user_) menu::SetText(goldLabel_.get(), std::to_string(user_->GetInfo("gold")));
}

// Offer ids start at 1 and content children at 0, so the children must stand in table order: id 3
// reads "coin3" and "gold3" and fills child 2 of each list. A missing list or child is skipped
// without affecting the others.
void ShopUI::PopulateList() {
    eng::Node* coins = contentOfCoin_.get();
    eng::Node* golds = contentOfGold_.get();
    for (int id = 1; id <= OfferCount; ++id) {
        const std::string n = std::to_string(id);
        if (eng::Node* offer = coins ? coins->GetChild(static_cast<size_t>(id - 1)) : nullptr) {
            CCMap record = DataRecord("coinInfo", "coin" + n);
            menu::SetText(offer->Find("Button/Label"), std::to_string(record.GetInt("price")));
            menu::SetText(offer->Find("Num"), std::to_string(record.GetInt("reward")));
            AddClickEvent(offer->Find("Button"), Callback::Of<&ShopUI::ExchangeCoin>(this), true,
                          {id, offer->handle()});
        }
        if (eng::Node* offer = golds ? golds->GetChild(static_cast<size_t>(id - 1)) : nullptr) {
            // Money prices are read as a double and formatted by PriceText, whereas coin offers
            // use whole numbers of gold.
            const double price = menu::RecordNumber("goldInfo", "gold" + n, "price");
            menu::SetText(offer->Find("Button/Label"), menu::PriceText(price));
            menu::SetText(offer->Find("Num"),
                          std::to_string(DataRecord("goldInfo", "gold" + n).GetInt("reward")));
            AddClickEvent(offer->Find("Button"), Callback::Of<&ShopUI::ExchangeGold>(this), true,
                          {id, offer->handle()});
        }
    }
}

// The index selects both the visible list and the tab sprites. A value other than 0 or 1 would
// hide both lists and show both tabs as off.
void ShopUI::SwitchToggle(const Args& args) {
    curToggleIndex_ = ArgInt(args, 0);
    menu::SetActive(contentOfCoin_.get(), curToggleIndex_ == 0);
    menu::SetActive(contentOfGold_.get(), curToggleIndex_ == 1);
    if (eng::Image* tab = menu::ImageOf(coinToggle_.get()))
        tab->SetSprite(curToggleIndex_ == 0 ? TabOn : TabOff);
    if (eng::Image* tab = menu::ImageOf(goldToggle_.get()))
        tab->SetSprite(curToggleIndex_ == 1 ? TabOn : TabOff);
}

// Reward and price are read from the table again by id, not taken from the labels. The gold test
// is "less than", so a player with 50 gold can buy an offer costing 50 and ends at 0.
void ShopUI::ExchangeCoin(const Args& args) {
    if (!user_) return;
    const int id = ArgInt(args, 0);
    CCMap record = DataRecord("coinInfo", "coin" + std::to_string(id));
    const int reward = record.GetInt("reward");
    const int price = record.GetInt("price");
    if (user_->GetInfo("gold") < price) {
        GuiSystem::AddTips("Not Enough");
        return;
    }
    GuiSystem::Add("ExchangeOkUI", Callback::Of<&ExchangeOkUI::LoadReward>(), {reward, std::string("coin")});
    // Both balance changes come before the save, so the stored user has the gold spent and the
    // coins received together. The dispatches come last because the label handlers read the
    // balances anew.
    user_->Cost(CostType::gold, price);
    user_->AddInfo("coin", reward);
    DataSystem::SaveUser();
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_COIN);
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_GOLD);
}

void ShopUI::ExchangeGold(const Args& args) {
    const int id = ArgInt(args, 0);
    // The id indexes productIds at id - 1, so the range check must stay ahead of that access.
    if (id < 1 || id > OfferCount) return;
    // The answer may come after this screen has closed (or synchronously, without a store):
    // the ledger that credits it must be listening before the request goes out.
    InstallPurchaseCrediting();
    if (SdkBridger* bridge = menu::Bridge())
        bridge->Exchange(CCConfig::productIds[static_cast<size_t>(id - 1)]);
}

void ShopUI::ExchangeCB(const Args& args) {
    // The gold of a successful purchase is the ledger's to credit (it listens for the whole run);
    // the shop only tells the player about a failure.
    if (!ArgBool(args, 2)) GuiSystem::AddTips("Transaction Fail");
}

// Uses the credited amount carried by the notice instead of looking the offer up again, then
// redraws both balances directly; the two update methods ignore their arguments, hence the empty
// lists.
void ShopUI::OnGoldCredited(const Args& args) {
    const int gold = ArgInt(args, 2);
    GuiSystem::Add("ExchangeOkUI", Callback::Of<&ExchangeOkUI::LoadReward>(), {gold, std::string("gold")});
    UpdateCoin({});
    UpdateGold({});
}

// Unsubscribing here pairs with RegisterEvents and clears listening_, which is what allows OnReuse
// to subscribe again.
void ShopUI::OnClose(const Args& args) {
    if (user_) menu::ShowPacedInter(*user_);
    menu::ReportGui(CCConfig::EventName::CLOSE_GUI, "ShopUI");
    UnregisterEvents();
    CCGui::OnClose(args);
}
