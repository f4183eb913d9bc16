// The screen before a level: its texts and stars, buying items with coins, the free wind for a
// video, and entering the level.
#include "data/data_tables.h"
#include "menu_fixture.h"
#include "screens/level_ui.h"

namespace menu_test {
namespace {

class LevelScreenTest : public MenuTest {
  protected:
    // Open() passes nothing but the screen's name, so the level number travels through the runtime
    // data and has to be set first.
    void OpenLevel(int level) {
        DataSystem::SetRuntimeData("selectLevel", level);
        Open("LevelUI");
    }
    // The score that earns one star; two and three stars take two and three times as much.
    static int Target(int level) {
        return DataRecord("sceneInfo", "level" + std::to_string(level)).GetInt("score");
    }
    int StarsShown() {
        int n = 0;
        for (size_t i = 0; i < 3; ++i) n += At("LevelUI", "Stars")->GetChild(i)->activeSelf();
        return n;
    }
    // Slots run 0 video wind, 1 bomb, 2 wind, 3 scoreUp. Slots 0 and 2 show the same count, so a
    // change of wind must refresh both labels.
    std::string SlotLabel(int slot) {
        return TextOf(At("LevelUI", "Items")->GetChild(static_cast<size_t>(slot))->Find("Label"));
    }
    void ClickSlot(int slot) { Click(At("LevelUI", "Items")->GetChild(static_cast<size_t>(slot))); }
    // Item numbers match slots 1 to 3, which lets the tests pass a slot straight in.
    static int Price(int item) {
        return DataRecord("itemInfo", "item" + std::to_string(item)).GetInt("price");
    }
};

TEST_F(LevelScreenTest, ShowsLevelBestScoreAndStars) {
    const int target = Target(12);
    ASSERT_GT(target, 0);
    struct Case {
        int best;
        const char* score;  // empty: never won
        int stars;
    };
    // A null score means the label must show the best score itself. One point below the target
    // still shows that score but earns no star, so the first star starts at exactly the target.
    for (Case c : {Case{0, "", 0}, Case{target - 1, nullptr, 0}, Case{target, nullptr, 1},
                   Case{2 * target, nullptr, 2}, Case{3 * target, nullptr, 3}}) {
        User().SetInfo("level12score", c.best);
        OpenLevel(12);
        EXPECT_EQ(TextOf("LevelUI", "LevelName"), "LEVEL12");
        EXPECT_EQ(TextOf("LevelUI", "Score"), c.score ? std::string(c.score) : std::to_string(c.best));
        EXPECT_EQ(StarsShown(), c.stars) << "best " << c.best << " of target " << target;
        GuiSystem::Remove("LevelUI");
    }
}

TEST_F(LevelScreenTest, ShowsItemCountsAndPrices) {
    User().SetInfo("bomb", 2);
    User().SetInfo("wind", 5);
    User().SetInfo("scoreUp", 1);
    OpenLevel(1);
    EXPECT_EQ(SlotLabel(0), "5");
    EXPECT_EQ(SlotLabel(1), "2");
    EXPECT_EQ(SlotLabel(2), "5");
    EXPECT_EQ(SlotLabel(3), "1");
    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_EQ(TextOf(At("LevelUI", "Progress")->GetChild(static_cast<size_t>(slot))->Find("Label")),
                  std::to_string(Price(slot)));
    EXPECT_TRUE(Reported("GUI|OPEN_GUI|LevelUI"));
}

TEST_F(LevelScreenTest, BuyingWithExactlyThePriceSucceedsAndSaves) {
    struct Case {
        int slot;
        const char* key;
        std::vector<int> refreshed;  // slots whose labels show the new count
    };
    // The balance is set to exactly the price, so a purchase that leaves 0 coins must go through;
    // the in-level shop refuses the same balance.
    for (const Case& c : {Case{1, "bomb", {1}}, Case{2, "wind", {0, 2}}, Case{3, "scoreUp", {3}}}) {
        User().SetInfo("coin", Price(c.slot));
        User().SetInfo(c.key, 0);
        OpenLevel(1);
        int coinUpdates = 0;
        // Kept in a variable because Remove() needs the same callback that Add() got. It counts
        // into a local of this pass, so it has to be removed before the pass ends.
        Callback counter([&](const Args&) { ++coinUpdates; });
        MsgSystem::Add("UPDATE_COIN", counter);
        // Forgets the calls made so far, so that the report checked below can only come from this
        // purchase.
        java.ClearCalls();
        ClickSlot(c.slot);
        MsgSystem::Remove("UPDATE_COIN", counter);
        EXPECT_EQ(User().GetInfo("coin"), 0) << c.key;
        EXPECT_EQ(User().GetInfo(c.key), 1) << c.key;
        EXPECT_EQ(Saved("coin"), 0);
        EXPECT_EQ(Saved(c.key), 1);
        EXPECT_EQ(coinUpdates, 1);
        for (int s : c.refreshed) EXPECT_EQ(SlotLabel(s), "1") << c.key << " slot " << s;
        EXPECT_TRUE(Tipped(std::string("GetReward: ") + c.key + " x 1"));
        EXPECT_TRUE(Reported(std::string("EXCHANGE|EXCHANGE_ITEM|") + c.key));
        GuiSystem::Remove("LevelUI");
    }
}

TEST_F(LevelScreenTest, TooFewCoinsRefusesAndOpensTheShopLater) {
    User().SetInfo("coin", Price(1) - 1);
    OpenLevel(1);
    ClickSlot(1);
    EXPECT_TRUE(Tipped("Not Enough"));
    EXPECT_EQ(User().GetInfo("coin"), Price(1) - 1);
    EXPECT_EQ(User().GetInfo("bomb"), 0);
    // 42 frames after the click the shop is still closed, and 12 more must open it: the delay lies
    // between 0.7 and 0.9 seconds, leaving the tip on screen alone first.
    Seconds(0.7f);
    EXPECT_FALSE(IsOpen("ShopUI"));
    Seconds(0.2f);
    EXPECT_TRUE(IsOpen("ShopUI"));
}

TEST_F(LevelScreenTest, FreeWindForAVideo) {
    OpenLevel(1);
    ClickSlot(0);  // no video ready
    EXPECT_TRUE(Tipped("No Vedio"));
    EXPECT_TRUE(JavaCalls("showVideo").empty());

    // Set while the screen is already open, so this passes only if the screen asks for a video at
    // each click and not just once when it opens.
    java.SetAnswer("hasAvailableVideo", true);
    ClickSlot(0);
    EXPECT_EQ(JavaCalls("showVideo"), std::vector<std::string>{"ENTER_LEVEL_ITEM_FREE"});
    // A failed answer pays nothing but leaves the screen listening: the successful answer below
    // arrives without another click and still pays.
    VideoAnswer("ENTER_LEVEL_ITEM_FREE", false);
    EXPECT_TRUE(Tipped("GetReward Fail"));
    EXPECT_EQ(User().GetInfo("wind"), 0);

    VideoAnswer("ENTER_LEVEL_ITEM_FREE", true);
    EXPECT_EQ(User().GetInfo("wind"), 1);
    EXPECT_EQ(Saved("wind"), 1);
    EXPECT_EQ(SlotLabel(0), "1");
    EXPECT_EQ(SlotLabel(2), "1");
    EXPECT_TRUE(Tipped("GetReward: wind x 1"));
}

TEST_F(LevelScreenTest, VideosStopPayingOnceTheScreenIsGone) {
    OpenLevel(1);
    Click("LevelUI", "Close");
    EXPECT_TRUE(Reported("GUI|CLOSE_GUI|LevelUI"));
    VideoAnswer("", true);
    EXPECT_EQ(User().GetInfo("wind"), 0);

    // Cleared away by a scene switch (no Close): the same.
    OpenLevel(1);
    GuiSystem::Clear();
    VideoAnswer("", true);
    EXPECT_EQ(User().GetInfo("wind"), 0);
}

TEST_F(LevelScreenTest, EnterStartsTheLevel) {
    OpenLevel(3);
    Click("LevelUI", "Enter");
    // The close and the switch are checked after two frames, not straight after the click.
    Frames(2);
    EXPECT_FALSE(IsOpen("LevelUI"));
    EXPECT_TRUE(Reported("GUI|CLOSE_GUI|LevelUI"));
    // The fixture records the switch instead of performing it, so the START state below is set by
    // the menu side, before any game scene is loaded.
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches[0].first, "Game");
    EXPECT_EQ(CCGame::gameState(), GameState::START);
}

}  // namespace
}  // namespace menu_test
