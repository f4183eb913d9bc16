// The shop: coins for gold, gold for money (credited by the purchase ledger when the store
// answers), the reward popup, and the small popup that points to the shop.
#include "data/data_tables.h"
#include "engine/tween/tween.h"
#include "menu_fixture.h"
#include "screens/exchange_ok_ui.h"
#include "screens/shop_ui.h"

namespace menu_test {
namespace {

class ShopTest : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        InstallPurchaseCrediting();
    }
    void ClickOffer(const std::string& content, int id) {
        Click("ShopUI", content == "GoldContent" ? "GoldToggle" : "CoinToggle");
        Click(At("ShopUI", content)->GetChild(static_cast<size_t>(id - 1))->Find("Button"));
    }
    static int GoldReward(int id) {
        return DataRecord("goldInfo", "gold" + std::to_string(id)).GetInt("reward");
    }
};

TEST_F(ShopTest, ListsBothTabsOfOffers) {
    Open("ShopUI");
    for (int id = 1; id <= 6; ++id) {
        const std::string n = std::to_string(id);
        eng::Node* coin = At("ShopUI", "CoinContent")->GetChild(static_cast<size_t>(id - 1));
        eng::Node* gold = At("ShopUI", "GoldContent")->GetChild(static_cast<size_t>(id - 1));
        EXPECT_EQ(TextOf(coin->Find("Num")),
                  std::to_string(DataRecord("coinInfo", "coin" + n).GetInt("reward")));
        EXPECT_EQ(TextOf(coin->Find("Button/Label")),
                  std::to_string(DataRecord("coinInfo", "coin" + n).GetInt("price")));
        EXPECT_EQ(TextOf(gold->Find("Num")), std::to_string(GoldReward(id)));
    }
    EXPECT_EQ(TextOf(At("ShopUI", "GoldContent")->GetChild(0)->Find("Button/Label")), "0.99");
    EXPECT_EQ(TextOf(At("ShopUI", "GoldContent")->GetChild(5)->Find("Button/Label")), "19.99");

    EXPECT_TRUE(Active("ShopUI", "CoinContent"));
    EXPECT_FALSE(Active("ShopUI", "GoldContent"));
    Click("ShopUI", "GoldToggle");
    EXPECT_FALSE(Active("ShopUI", "CoinContent"));
    EXPECT_TRUE(Active("ShopUI", "GoldContent"));
}

TEST_F(ShopTest, CoinsForGold) {
    // coin1: 1000 coins for 100 gold.
    ASSERT_EQ(DataRecord("coinInfo", "coin1").GetInt("price"), 100);
    User().SetInfo("gold", 99);
    Open("ShopUI");
    ClickOffer("CoinContent", 1);
    EXPECT_TRUE(Tipped("Not Enough"));
    EXPECT_EQ(User().GetInfo("gold"), 99);
    EXPECT_EQ(User().GetInfo("coin"), 0);
    EXPECT_FALSE(IsOpen("ExchangeOkUI"));

    User().SetInfo("gold", 100);
    ClickOffer("CoinContent", 1);
    EXPECT_EQ(User().GetInfo("gold"), 0);
    EXPECT_EQ(User().GetInfo("coin"), 1000);
    EXPECT_EQ(Saved("coin"), 1000);
    EXPECT_EQ(Saved("gold"), 0);
    EXPECT_EQ(TextOf("ShopUI", "CoinLabel"), "1000");
    EXPECT_EQ(TextOf("ShopUI", "GoldLabel"), "0");
    ASSERT_TRUE(IsOpen("ExchangeOkUI"));
    EXPECT_EQ(TextOf("ExchangeOkUI", "Count"), "1000");
    EXPECT_TRUE(Active("ExchangeOkUI", "Coin"));
    EXPECT_FALSE(Active("ExchangeOkUI", "Diamond"));
}

// Balances near the top of the int range stop there: buying coins or gold never wraps to a
// negative balance, on screen or on disk.
TEST_F(ShopTest, BalancesNearTheTopStopThere) {
    User().SetInfo("gold", 100);
    User().SetInfo("coin", INT32_MAX - 5);
    Open("ShopUI");
    ClickOffer("CoinContent", 1);
    EXPECT_EQ(User().GetInfo("coin"), INT32_MAX);
    EXPECT_EQ(Saved("coin"), INT32_MAX);
    User().SetInfo("gold", INT32_MAX - 1);
    PurchaseAnswer("INGOT0006", kWed, true, "GPA.top");
    EXPECT_EQ(User().GetInfo("gold"), INT32_MAX);
    EXPECT_EQ(Saved("gold"), INT32_MAX);
}

TEST_F(ShopTest, GoldPurchaseAsksTheStoreForTheOffersProduct) {
    Open("ShopUI");
    ClickOffer("GoldContent", 4);
    EXPECT_EQ(JavaCalls("exchange"), std::vector<std::string>{"INGOT0004"});
    EXPECT_EQ(User().GetInfo("gold"), 0);  // nothing until the store answers
}

TEST_F(ShopTest, AnswerCreditsTheProductItNamesOnce) {
    Open("ShopUI");
    ClickOffer("GoldContent", 1);  // the last offer chosen does not decide what is paid
    ASSERT_EQ(JavaCalls("exchange"), std::vector<std::string>{"INGOT0001"});
    PurchaseAnswer("INGOT0003", kWed, true);
    EXPECT_EQ(User().GetInfo("gold"), GoldReward(3));
    EXPECT_EQ(Saved("gold"), GoldReward(3));
    EXPECT_EQ(TextOf("ShopUI", "GoldLabel"), std::to_string(GoldReward(3)));
    ASSERT_TRUE(IsOpen("ExchangeOkUI"));
    EXPECT_EQ(TextOf("ExchangeOkUI", "Count"), std::to_string(GoldReward(3)));
    EXPECT_TRUE(Active("ExchangeOkUI", "Diamond"));
    EXPECT_FALSE(Active("ExchangeOkUI", "Coin"));

    // The same answer again pays nothing; another purchase of the same pack pays again.
    PurchaseAnswer("INGOT0003", kWed, true);
    EXPECT_EQ(User().GetInfo("gold"), GoldReward(3));
    PurchaseAnswer("INGOT0003", kWed + 60, true);
    EXPECT_EQ(User().GetInfo("gold"), 2 * GoldReward(3));
    EXPECT_EQ(Saved("gold"), 2 * GoldReward(3));
}

TEST_F(ShopTest, DuplicateAnswerIsRecognisedFromTheSavedRecord) {
    PurchaseAnswer("INGOT0002", kWed, true);
    // What a restart would read back: the saved record remembers the answer.
    eng::Json saved = SavedUser();
    ASSERT_TRUE(saved.contains(PurchaseLedger::RecordKey));
    User().Info() = CCMap::Parse(saved.dump());
    PurchaseAnswer("INGOT0002", kWed, true);
    EXPECT_EQ(User().GetInfo("gold"), GoldReward(2));
}

// The store names each purchase by its transaction: two purchases of one pack in the same second
// both pay, and one transaction delivered again never pays twice, whatever its date says and
// however many purchases came between.
TEST_F(ShopTest, EachTransactionPaysOnce) {
    PurchaseAnswer("INGOT0001", kWed, true, "GPA.1");
    PurchaseAnswer("INGOT0001", kWed, true, "GPA.2");
    EXPECT_EQ(User().GetInfo("gold"), 2 * GoldReward(1));
    PurchaseAnswer("INGOT0001", kWed + 5, true, "GPA.1");
    EXPECT_EQ(User().GetInfo("gold"), 2 * GoldReward(1));

    for (int i = 0; i < 100; ++i) PurchaseAnswer("INGOT0002", kWed, true, "GPA.more." + std::to_string(i));
    const int gold = User().GetInfo("gold");
    EXPECT_EQ(gold, 2 * GoldReward(1) + 100 * GoldReward(2));
    PurchaseAnswer("INGOT0001", kWed, true, "GPA.2");  // redelivered after 100 others
    User().Info() = CCMap::Parse(SavedUser().dump());  // and after a restart
    PurchaseAnswer("INGOT0002", kWed, true, "GPA.more.0");
    EXPECT_EQ(User().GetInfo("gold"), gold);
    EXPECT_EQ(Saved("gold"), gold);
}

// Notes of older versions still count, and a paid transaction is never paid again: not after
// the clock moved on years, not after thousands of newer purchases, not after a restart; a huge
// id is kept in no more room than a short one.
TEST_F(ShopTest, APaidTransactionNeverPaysAgain) {
    User().SetInfo(PurchaseLedger::RecordKey,
                   std::string(R"(["INGOT0003@1718000000",{"id":"GPA.older","at":1718000000}])"));
    PurchaseAnswer("INGOT0003", 1718000000, true);
    PurchaseAnswer("INGOT0001", kWed, true, "GPA.older");
    EXPECT_EQ(User().GetInfo("gold"), 0) << "notes of an older version still count";

    const std::string huge(1 << 20, 'x');
    PurchaseAnswer("INGOT0001", kWed, true, "GPA.first");
    PurchaseAnswer("INGOT0001", kWed, true, huge);
    // Many more purchases after those, noted as an earlier run noted them.
    eng::Json notes = eng::Json::parse(User().GetInfo<std::string>(PurchaseLedger::RecordKey));
    for (int i = 0; i < 2100; ++i) notes.push_back({{"id", "GPA.after." + std::to_string(i)}, {"at", kWed}});
    User().SetInfo(PurchaseLedger::RecordKey, notes.dump());
    PurchaseAnswer("INGOT0001", kWed, true, "GPA.last");
    const int gold = User().GetInfo("gold");
    ASSERT_EQ(gold, 3 * GoldReward(1));
    EXPECT_LT(User().GetInfo<std::string>(PurchaseLedger::RecordKey).size(), size_t(2110 * 40))
        << "a fixed size a transaction, however long its id";
    for (int64_t later :
         {int64_t(kWed) + 401 * 86400, int64_t(kWed) + 20 * 365 * 86400, int64_t(kWed) - 86400}) {
        UnixUtility::SetNowForTests(later);
        User().Info() = CCMap::Parse(SavedUser().dump());  // a restart
        PurchaseAnswer("INGOT0001", kWed, true, "GPA.first");
        PurchaseAnswer("INGOT0001", kWed, true, huge);
        PurchaseAnswer("INGOT0001", kWed, true, "GPA.after.0");
        PurchaseAnswer("INGOT0003", 1718000000, true);
    }
    EXPECT_EQ(User().GetInfo("gold"), gold);
    EXPECT_EQ(Saved("gold"), gold);
}

TEST_F(ShopTest, AnswerAfterTheShopClosedIsStillCredited) {
    Open("ShopUI");
    ClickOffer("GoldContent", 6);
    Click("ShopUI", "Close");
    Frames(1);
    ASSERT_FALSE(IsOpen("ShopUI"));
    PurchaseAnswer("INGOT0006", kWed, true);
    EXPECT_EQ(User().GetInfo("gold"), GoldReward(6));
    EXPECT_EQ(Saved("gold"), GoldReward(6));
    EXPECT_FALSE(IsOpen("ExchangeOkUI"));  // no shop, no popup
}

TEST_F(ShopTest, UnknownProductOrFailedPurchaseCreditsNothing) {
    Open("ShopUI");
    PurchaseAnswer("INGOT9999", kWed, true);
    EXPECT_EQ(User().GetInfo("gold"), 0);
    EXPECT_TRUE(Logged("unknown product INGOT9999"));
    EXPECT_FALSE(IsOpen("ExchangeOkUI"));

    PurchaseAnswer("INGOT0001", kWed, false);
    EXPECT_EQ(User().GetInfo("gold"), 0);
    EXPECT_TRUE(Tipped("Transaction Fail"));
    EXPECT_FALSE(IsOpen("ExchangeOkUI"));
}

TEST_F(ShopTest, ClosingReportsAndShowsThePacedInterstitial) {
    User().SetInfo("interInternalTime", kWed - 500);
    const size_t listenersBefore = MsgSystem::ListenerCount("UPDATE_GOLD");
    Open("ShopUI");
    Click("ShopUI", "Close");
    EXPECT_EQ(JavaCalls("showInter"), std::vector<std::string>{"SIGNIN_TO_MAIN"});
    EXPECT_TRUE(Reported("GUI|CLOSE_GUI|ShopUI"));
    EXPECT_EQ(MsgSystem::ListenerCount("UPDATE_GOLD"), listenersBefore);
}

TEST_F(ShopTest, RewardPopupSpinsItsShineAndCloses) {
    GuiSystem::Add("ExchangeOkUI", Callback::Of<&ExchangeOkUI::LoadReward>(), {320, std::string("gold")});
    EXPECT_TRUE(Reported("GUI|OPEN_GUI|ExchangOkUI"));
    EXPECT_TRUE(Active("ExchangeOkUI", "DiamondBg"));
    EXPECT_FALSE(Active("ExchangeOkUI", "CoinBg"));
    eng::Node* shine = At("ExchangeOkUI", "DiamondBg");
    EXPECT_EQ(eng::Tween::ActiveCount(shine), 1);
    Seconds(3);  // half a turn clockwise (one turn every 6 s)
    EXPECT_NEAR(shine->localRotation(), -180.0f, 2.0f);

    // Opened again for coins, it shows only the coin.
    GuiSystem::Add("ExchangeOkUI", Callback::Of<&ExchangeOkUI::LoadReward>(), {50, std::string("coin")});
    EXPECT_TRUE(Active("ExchangeOkUI", "Coin"));
    EXPECT_FALSE(Active("ExchangeOkUI", "Diamond"));
    EXPECT_EQ(TextOf("ExchangeOkUI", "Count"), "50");

    Click("ExchangeOkUI", "Exit");
    EXPECT_FALSE(IsOpen("ExchangeOkUI"));
    EXPECT_TRUE(Reported("GUI|CLOSE_GUI|ExchangOkUI"));
}

TEST_F(ShopTest, StoreTipLeadsToTheShopOrCloses) {
    Open("StoreTip");
    Click("StoreTip", "Close");
    EXPECT_FALSE(IsOpen("StoreTip"));
    EXPECT_FALSE(IsOpen("ShopUI"));

    Open("StoreTip");
    Click("StoreTip", "Ok");
    EXPECT_FALSE(IsOpen("StoreTip"));
    EXPECT_TRUE(IsOpen("ShopUI"));
}

}  // namespace
}  // namespace menu_test
