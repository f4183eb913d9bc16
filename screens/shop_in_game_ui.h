#pragma once
// ShopInGameUI: the small item shop the level's item buttons open when an item is used up. It
// sells one kind (SetData: 0 bomb, 1 wind, 2 score-up) in any quantity for coins, or gives one
// for a rewarded video when a video is ready (then the purchase panel stays hidden).
//
// Quantity: "pgDown" adds one, "pgUp" takes one away while more than one is chosen; the price
// text always shows quantity x unit price. "Ok" buys when the player has strictly more coins
// than the total ("Not Enough" otherwise, and the main shop opens 1 s later). Every purchase or
// video result closes the screen and sends UPDATE_ITEM_COUNT [kind, key] for the HUD. What is
// earned is saved at once.
#include <array>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/resources.h"
#include "engine/core/sprite.h"
#include "framework/callback.h"
#include "presentation/cc_gui.h"

namespace eng {
class Node;
}
class CCUser;

class ShopInGameUI : public CCGui {
  public:
    static constexpr std::array<const char*, 3> ItemKeys = {"bomb", "wind", "scoreUp"};
    static constexpr std::array<const char*, 3> ItemSprites = {"Atlas/ui/game/bomber", "Atlas/ui/game/force",
                                                               "Atlas/ui/game/score_up"};
    /// Seconds between "Not Enough" and the shop opening.
    static constexpr float ShopDelay = 1.0f;

    void OnFirstUse() override;
    void OnReuse() override;
    void Close(const Args& args) override;
    void OnClose(const Args& args) override;

    /// The kind on sale: 0 bomb, 1 wind, 2 score-up. Quantity 1, its price, the coin balance.
    void SetData(int index);

    void ShowVideo(const Args& args);
    /// "ADS_VIDEO" [tag, success].
    void ShowVideoCB(const Args& args);
    /// UPDATE_COIN: the coin balance text.
    void UpDateCoin(const Args& args);
    void ClickOk(const Args& args);
    /// One more.
    void ClickDown(const Args& args);
    /// One fewer (never below one).
    void ClickpgUp(const Args& args);

    int curIndex() const { return curIndex_; }

  protected:
    void UpdateData(const Args& /*args*/) override {}

  private:
    void FindNodes();
    void Listen(bool on);
    void LoadItemPrice();
    void LoadSprite();
    void AddButtonEvent();
    void ShowPanels();
    void ShowShopUI();
    /// Quantity text = n, price text = n x price.
    void SwitchItem(int n);
    int Quantity() const;

    CCUser* user_ = nullptr;
    int curIndex_ = 0;
    int price_ = 0;
    std::array<int, 3> priceArr_{};
    std::array<eng::SpritePtr, 3> itemSprites_{};
    eng::Handle<eng::Node> iconImage_, coinPanel_, vedioBut_, countText_, priceText_, userCoin_;
    bool listening_ = false;
};
