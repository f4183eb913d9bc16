// The in-level item shop: quantity, the strict balance rule, the video item.
#include "data/data_tables.h"
#include "menu_fixture.h"
#include "screens/shop_in_game_ui.h"

namespace menu_test {
namespace {

class ShopInGameTest : public MenuTest {
  protected:
    // The kind is given after the screen opens and counts from 0: bomb, wind, scoreUp.
    ShopInGameUI* OpenShop(int kind) {
        auto* shop = dynamic_cast<ShopInGameUI*>(Open("ShopInGameUI"));
        if (shop) shop->SetData(kind);
        return shop;
    }
    static std::string Panel(const std::string& child) { return "BottomLayer/CoinPanel/" + child; }
    void Listen() {
        // Notes each update as "kind:key", for example "2:scoreUp", so one comparison checks the
        // number of updates as well as their content.
        MsgSystem::Add("UPDATE_ITEM_COUNT", Callback([this](const Args& a) {
                           itemUpdates.push_back(std::to_string(ArgInt(a, 0)) + ":" + ArgString(a, 1));
                       }));
    }
    // Items count from 1 and kinds from 0, so kind 1 costs Price(2).
    static int Price(int item) {
        return DataRecord("itemInfo", "item" + std::to_string(item)).GetInt("price");
    }
    std::vector<std::string> itemUpdates;
};

TEST_F(ShopInGameTest, ShowsTheKindOnSale) {
    User().SetInfo("coin", 77);
    OpenShop(1);
    EXPECT_TRUE(Reported("GUI|OPEN_GUI|ShopInGameUI"));
    EXPECT_EQ(SpriteOf(At("ShopInGameUI", "BottomLayer/Icon")), "Atlas/ui/game/force");
    EXPECT_EQ(TextOf("ShopInGameUI", "BottomLayer/Count"), "1");
    EXPECT_EQ(TextOf("ShopInGameUI", Panel("Price")), std::to_string(Price(2)));
    EXPECT_EQ(TextOf("ShopInGameUI", Panel("UserCoin")), "77");
    // No video ready: the purchase panel, not the video button.
    EXPECT_TRUE(Active("ShopInGameUI", "BottomLayer/CoinPanel"));
    EXPECT_FALSE(Active("ShopInGameUI", "BottomLayer/VedioBut"));
}

TEST_F(ShopInGameTest, QuantityNeverGoesBelowOne) {
    OpenShop(0);
    const int price = Price(1);
    // pgUp lowers the quantity and pgDown raises it. The clicks here take it from 1 to 1, 2, 3 and
    // back to 2, with the price following as quantity times unit price.
    Click("ShopInGameUI", Panel("pgUp"));
    EXPECT_EQ(TextOf("ShopInGameUI", "BottomLayer/Count"), "1");
    EXPECT_EQ(TextOf("ShopInGameUI", Panel("Price")), std::to_string(price));
    Click("ShopInGameUI", Panel("pgDown"));
    EXPECT_EQ(TextOf("ShopInGameUI", "BottomLayer/Count"), "2");
    EXPECT_EQ(TextOf("ShopInGameUI", Panel("Price")), std::to_string(2 * price));
    Click("ShopInGameUI", Panel("pgDown"));
    Click("ShopInGameUI", Panel("pgUp"));
    EXPECT_EQ(TextOf("ShopInGameUI", "BottomLayer/Count"), "2");
}

TEST_F(ShopInGameTest, NeedsStrictlyMoreCoinsThanTheTotal) {
    Listen();
    const int total = 3 * Price(3);  // three score-ups
    // Coins equal to the total are refused; one coin more buys all three and leaves 1.
    User().SetInfo("coin", total);
    OpenShop(2);
    Click("ShopInGameUI", Panel("pgDown"));
    Click("ShopInGameUI", Panel("pgDown"));
    Click("ShopInGameUI", Panel("Ok"));
    EXPECT_TRUE(Tipped("Not Enough"));
    EXPECT_EQ(User().GetInfo("coin"), total);
    EXPECT_EQ(User().GetInfo("scoreUp"), 0);
    EXPECT_TRUE(IsOpen("ShopInGameUI"));
    // The shop opens between 54 and 66 frames after the refusal, later than from the screen before
    // a level.
    Seconds(0.9f);
    EXPECT_FALSE(IsOpen("ShopUI"));
    Seconds(0.2f);
    EXPECT_TRUE(IsOpen("ShopUI"));
    // Only the coin shop is removed. The item shop stayed open with its quantity at 3, so the next
    // Ok buys the same three without choosing again.
    GuiSystem::Remove("ShopUI");

    User().SetInfo("coin", total + 1);
    Click("ShopInGameUI", Panel("Ok"));
    EXPECT_EQ(User().GetInfo("coin"), 1);
    EXPECT_EQ(User().GetInfo("scoreUp"), 3);
    EXPECT_EQ(Saved("scoreUp"), 3);
    EXPECT_EQ(Saved("coin"), 1);
    EXPECT_EQ(itemUpdates, std::vector<std::string>{"2:scoreUp"});
    EXPECT_TRUE(Tipped("GetReward: scoreUp x 3"));
    EXPECT_TRUE(Reported("EXCHANGE|EXCHANGE_ITEM|scoreUp"));
    EXPECT_FALSE(IsOpen("ShopInGameUI"));
}

TEST_F(ShopInGameTest, VideoItemIsPaidAndSavedAtOnce) {
    // Set before the shop opens, because the choice between the video button and the purchase
    // panel is checked right after opening, with no frame run.
    java.SetAnswer("hasAvailableVideo", true);
    Listen();
    OpenShop(0);
    EXPECT_TRUE(Active("ShopInGameUI", "BottomLayer/VedioBut"));
    EXPECT_FALSE(Active("ShopInGameUI", "BottomLayer/CoinPanel"));
    Click("ShopInGameUI", "BottomLayer/VedioBut");
    EXPECT_EQ(JavaCalls("showVideo"), std::vector<std::string>{"SCENE_ITEM_EXCHANGE"});
    VideoAnswer("SCENE_ITEM_EXCHANGE", true);
    EXPECT_EQ(User().GetInfo("bomb"), 1);
    EXPECT_EQ(Saved("bomb"), 1);  // not left for a later save
    // Tips are compared whole, case included: the video reward is announced as "Bomb", while the
    // saved key and the update use "bomb".
    EXPECT_TRUE(Tipped("GetReward: Bomb x 1"));
    EXPECT_EQ(itemUpdates, std::vector<std::string>{"0:bomb"});
    EXPECT_FALSE(IsOpen("ShopInGameUI"));
}

TEST_F(ShopInGameTest, FailedVideoPaysNothingAndCloses) {
    OpenShop(1);
    // Delivered without a click on the video button: the shop listens for answers from the moment
    // it opens, and a failure closes it too.
    VideoAnswer("SCENE_ITEM_EXCHANGE", false);
    EXPECT_TRUE(Tipped("GetReward Fail"));
    EXPECT_EQ(User().GetInfo("wind"), 0);
    EXPECT_FALSE(IsOpen("ShopInGameUI"));
    EXPECT_TRUE(Reported("GUI|CLOSE_GUI|ShopInGameUI"));
    // Closed means deaf: a late answer pays nothing.
    VideoAnswer("SCENE_ITEM_EXCHANGE", true);
    EXPECT_EQ(User().GetInfo("wind"), 0);
}

}  // namespace
}  // namespace menu_test
