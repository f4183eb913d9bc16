/*
 * Drives the static message bus through registration, dispatch, removal and clearing. Handlers are
 * Callback objects stored under a string key, and Dispatch runs them in the order they were added,
 * handing on the sender's Args. The tests watch the outcome through variables captured by
 * reference, through ListenerCount and HasKey, or through the log lines in LogCapture. Removal
 * matches a particular Callback, so a test that removes a handler keeps that object in a variable.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/cc_config.h"
#include "framework/msg_system.h"
#include "fw_support.h"

namespace {

// The bus lasts one run of the engine: each test starts with an empty one.
using MsgSystemTest = EngineTest;

TEST_F(MsgSystemTest, FirstUseLogsAwakeAndAKeyNobodyListensToIsSilent) {
    LogCapture log;
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_COIN);
    EXPECT_EQ(log.lines, std::vector<std::string>{InfoLine("MsgSystem Awake")});
    // The literal names the same key as the constant above. The count stays at 1, so the awake
    // line belongs to the first use alone.
    MsgSystem::Dispatch("UPDATE_COIN");
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(MsgSystemTest, HandlersRunInOrderWithTheSenderArgs) {
    std::vector<std::string> seen;
    const Args* delivered = nullptr;
    MsgSystem::Add("UPDATE_ITEM_COUNT", Callback([&](const Args& a) {
                       seen.push_back("first:" + ArgString(a, 1));
                       delivered = &a;
                   }));
    MsgSystem::Add(CCConfig::MsgKey::UPDATE_ITEM_COUNT, Callback([&](const Args& a) {
                       seen.push_back("second:" + std::to_string(ArgInt(a, 0)));
                   }));
    const Args args{2, std::string("bomb")};
    MsgSystem::Dispatch("UPDATE_ITEM_COUNT", args);
    EXPECT_EQ(seen, (std::vector<std::string>{"first:bomb", "second:2"}));
    // Equal addresses show that the handler gets the sender's own Args object, not a copy.
    EXPECT_EQ(delivered, &args);
}

TEST_F(MsgSystemTest, AddingTwiceRunsTwiceAndOneRemovalLeavesOne) {
    int hits = 0;
    Callback h([&](const Args&) { ++hits; });
    MsgSystem::Add("UPDATE_GOLD", h);
    MsgSystem::Add("UPDATE_GOLD", h);
    MsgSystem::Dispatch("UPDATE_GOLD");
    EXPECT_EQ(hits, 2);
    MsgSystem::Remove("UPDATE_GOLD", h);
    MsgSystem::Dispatch("UPDATE_GOLD");
    // Two hits from the first dispatch plus one from the registration that is left make 3.
    EXPECT_EQ(hits, 3);
    EXPECT_EQ(MsgSystem::ListenerCount("UPDATE_GOLD"), 1u);
}

TEST_F(MsgSystemTest, ChangesDuringADispatchCountFromTheNextOne) {
    std::string order;
    Callback late([&](const Args&) { order += 'L'; });
    // Declared before it is assigned so that the lambda can capture it by reference; by the time
    // of the dispatch it holds the registered callback, which Remove needs.
    Callback self;
    self = Callback([&](const Args&) {
        order += 'S';
        MsgSystem::Remove("K", self);
        MsgSystem::Add("K", late);
    });
    Callback other([&](const Args&) { order += 'O'; });
    MsgSystem::Add("K", self);
    MsgSystem::Add("K", other);

    MsgSystem::Dispatch("K");
    EXPECT_EQ(order, "SO");  // the removed handler finished, the other still ran, the new one waited
    order.clear();
    MsgSystem::Dispatch("K");
    // S took itself out and appended L behind O during the first dispatch, hence this order.
    EXPECT_EQ(order, "OL");
}

TEST_F(MsgSystemTest, RemovingTheLastHandlerDropsTheKeyAndASecondRemovalIsLogged) {
    Callback h([](const Args&) {});
    MsgSystem::Add("UPDATE_COIN", h);
    MsgSystem::Remove("UPDATE_COIN", h);
    EXPECT_FALSE(MsgSystem::HasKey("UPDATE_COIN"));

    LogCapture log;
    MsgSystem::Remove("UPDATE_COIN", h);
    EXPECT_EQ(log.lines,
              std::vector<std::string>{ErrorLine(
                  "Attempting to remove listener for type \"UPDATE_COIN\" but MsgSystem doesn't know "
                  "about this event type.")});

    // Removing a handler that was never added under a live key changes nothing and logs nothing.
    MsgSystem::Add("UPDATE_COIN", h);
    // The capture still holds the error from the removal above, which would hide whether the next
    // call logs anything.
    log.lines.clear();
    MsgSystem::Remove("UPDATE_COIN", Callback([](const Args&) {}));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(MsgSystem::ListenerCount("UPDATE_COIN"), 1u);
}

TEST_F(MsgSystemTest, KeysAreCaseSensitive) {
    int hits = 0;
    MsgSystem::Add(CCConfig::MsgKey::UPDATE_COIN, Callback([&](const Args&) { ++hits; }));
    MsgSystem::Dispatch("update_coin");
    MsgSystem::Dispatch("Update_Coin");
    EXPECT_EQ(hits, 0);
    MsgSystem::Dispatch("UPDATE_COIN");
    EXPECT_EQ(hits, 1);
}

TEST_F(MsgSystemTest, AFailingHandlerEndsTheDispatchAndReachesTheSender) {
    int after = 0;
    MsgSystem::Add("K", Callback([](const Args&) { throw std::runtime_error("handler failed"); }));
    MsgSystem::Add("K", Callback([&](const Args&) { ++after; }));
    // Dispatch lets the exception through, so the handler registered second is not reached and its
    // counter stays 0.
    EXPECT_THROW(MsgSystem::Dispatch("K"), std::runtime_error);
    EXPECT_EQ(after, 0);
}

TEST_F(MsgSystemTest, ClearKeepsOnlyPersistentKeys) {
    Callback h([](const Args&) {});
    MsgSystem::Add("KEEP", h);
    MsgSystem::Add("DROP", h);
    MsgSystem::MarkAsPersistent("KEEP");
    MsgSystem::Clear();
    EXPECT_EQ(MsgSystem::ListenerCount("KEEP"), 1u);
    EXPECT_FALSE(MsgSystem::HasKey("DROP"));
}

}  // namespace
