#pragma once
// LevelUI: the screen before a level. It shows "LEVEL" + N for the chosen level ("selectLevel"),
// the best score and the stars earned there, and four item slots ("Items" children 0 ... 3):
//
//   slot 0  "wind"     free, for a rewarded video ("ENTER_LEVEL_ITEM_FREE")
//   slot 1  "bomb"     coins, "itemInfo" item1 price
//   slot 2  "wind"     coins, "itemInfo" item2 price
//   slot 3  "scoreUp"  coins, "itemInfo" item3 price
//
// Slots 0 and 2 show the same count. "Progress" children 1 ... 3 show the prices. Too few coins:
// "Not Enough", and the shop opens 0.8 s later. "Enter" leaves with the exit motion and starts
// the level (CCGame::Start); "Close" goes back to the level list.
//
// While open it listens to "ADS_VIDEO": a completed video pays one wind, saved at once.
#include <array>
#include <string>

#include "framework/callback.h"
#include "presentation/cc_gui.h"

namespace eng {
class Node;
}
class CCUser;

class LevelUI : public CCGui {
  public:
    static constexpr int SlotCount = 4;
    static constexpr std::array<const char*, SlotCount> SlotKeys = {"wind", "bomb", "wind", "scoreUp"};
    /// Seconds between "Not Enough" and the shop opening.
    static constexpr float ShopDelay = 0.8f;

    void OnFirstUse() override;
    void OnReuse() override;
    void Close(const Args& args) override;
    void OnClose(const Args& args) override;

    /// args = [slot index, item key, price].
    void Exchange(const Args& args);
    /// Slot 0: a rewarded video for one wind ("No Vedio" when none is ready).
    void ShowVedio(const Args& args);
    /// "ADS_VIDEO" [tag, success].
    void ShowVideoCB(const Args& args);
    /// "Enter": leaves with the exit motion, then EnterIn.
    void EnterGame(const Args& args);
    /// The end of the exit: click, then CCGame::Start. Static, so that it runs even when the
    /// screen's node is gone by the time the exit ends.
    static void EnterIn(const Args& args);

  protected:
    void UpdateData(const Args& args) override;

  private:
    void Listen(bool on);
    void BindButtons();
    void UpdateScore();
    void UpdateItem();
    /// Writes the count of `itemName` into slot `index`'s label; returns the slot node.
    eng::Node* UpdateItemNode(int index, const std::string& itemName);
    void OpenShopUI();

    CCUser* user_ = nullptr;
    bool listening_ = false;
};
