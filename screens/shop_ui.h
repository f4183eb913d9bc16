#pragma once
// ShopUI: the shop. Two tabs of six offers each:
//
//   tab 0 "CoinContent": coins for gold ("coinInfo" coin1 ... coin6: reward coins, price gold)
//   tab 1 "GoldContent": gold for money ("goldInfo" gold1 ... gold6: reward gold, price money),
//                        bought through the platform store as CCConfig::productIds[id - 1]
//
// A coin offer is paid here at once ("Not Enough" when the gold is short). A gold offer only
// sends the purchase request: the gold is credited by the purchase ledger (purchase_ledger.h)
// when the store's answer arrives, whether or not the shop is still open; while the shop is open
// it then shows the reward popup, and a failed purchase shows "Transaction Fail".
//
// Listens to UPDATE_COIN, UPDATE_GOLD, "PRODUCT_IGNORE" and the ledger's credit notice while
// open. Closing shows the paced interstitial.
#include <string>

#include "engine/core/handle.h"
#include "framework/callback.h"
#include "presentation/cc_gui.h"

namespace eng {
class Node;
}
class CCUser;

class ShopUI : public CCGui {
  public:
    static constexpr int OfferCount = 6;
    static constexpr const char* TabOn = "Atlas/ui/shop/tab_on";
    static constexpr const char* TabOff = "Atlas/ui/shop/tab_off";

    void OnFirstUse() override;
    void OnReuse() override;
    void OnClose(const Args& args) override;

    void UpdateCoin(const Args& args);
    void UpdateGold(const Args& args);
    /// args[0]: 0 the coin tab, 1 the gold tab.
    void SwitchToggle(const Args& args);
    /// args = [offer id (1 ... 6), offer node]: coins for gold.
    void ExchangeCoin(const Args& args);
    /// args = [offer id (1 ... 6), offer node]: asks the store for the gold pack.
    void ExchangeGold(const Args& args);
    /// "PRODUCT_IGNORE" [product id, purchase date, success]: a failed purchase shows its tip.
    void ExchangeCB(const Args& args);
    /// The ledger's notice [product id, purchase date, gold credited]: shows the reward popup.
    void OnGoldCredited(const Args& args);

    int curToggleIndex() const { return curToggleIndex_; }

  protected:
    void UpdateData(const Args& args) override;

  private:
    void FindNodes();
    void RegisterEvents();
    void UnregisterEvents();
    void InitButtonEvents();
    void PopulateList();

    CCUser* user_ = nullptr;
    eng::Handle<eng::Node> coinLabel_, goldLabel_, contentOfCoin_, contentOfGold_, coinToggle_, goldToggle_;
    int curToggleIndex_ = 0;
    bool listening_ = false;
};
