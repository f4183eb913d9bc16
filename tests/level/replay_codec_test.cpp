// The replay's bytes: a round trip keeps every field and event, a won level's worth of input
// packs small, and any cut or changed byte is refused with a reason, never read as another game.
#include <gtest/gtest.h>

#include "level/replay.h"

namespace {

Replay Sample() {
    Replay r;
    r.level = 42;
    r.seed = 0xDEADBEEF;
    r.phase = 5;
    r.end = ReplayEnd::success;
    r.score = 123456;
    r.steps = 27;
    // Twenty drags of thirty moves each, as a finger gives them: small steps, one a frame.
    int64_t frame = 200;
    for (int link = 0; link < 20; ++link) {
        int32_t x = -2000 + 190 * link, y = 1500 - 70 * link;
        r.events.push_back({ReplayEventKind::press, frame, x, y});
        for (int m = 0; m < 30; ++m) {
            x += 11 + (m % 5);
            y -= 7 + (m % 3);
            r.events.push_back({ReplayEventKind::move, ++frame, x, y});
        }
        r.events.push_back({ReplayEventKind::release, ++frame, x, y});
        frame += 90;
    }
    r.frames = frame;
    return r;
}

// The sample with items: the stock it began with, a wind, and a bomb on the ball pressed after it.
Replay WithItems() {
    Replay r = Sample();
    r.stock = {{2, 1, 0}};
    const int64_t at = r.events.back().frame + 10;
    const int32_t x = r.events.back().x, y = r.events.back().y;
    r.events.push_back({ReplayEventKind::item, at, x, y, 1});
    r.events.push_back({ReplayEventKind::release, at + 3, x, y});
    r.events.push_back({ReplayEventKind::item, at + 60, x, y, 0});
    r.events.push_back({ReplayEventKind::release, at + 63, x, y});
    r.events.push_back({ReplayEventKind::press, at + 90, -700, 2100});
    r.events.push_back({ReplayEventKind::release, at + 93, -700, 2100});
    r.frames = at + 200;
    return r;
}

TEST(ReplayCodec, RoundTripsFileAndLinkAndPacksAWonLevelSmall) {
    const Replay r = Sample();
    const std::string bytes = EncodeReplay(r);
    Replay back;
    std::string error;
    ASSERT_TRUE(DecodeReplay(bytes, back, error)) << error;
    EXPECT_EQ(back, r);
    EXPECT_LT(bytes.size(), 3000u) << "640 events";
    Replay fromLink;
    ASSERT_TRUE(ReplayFromLinkText(ReplayToLinkText(r), fromLink, error)) << error;
    EXPECT_EQ(fromLink, r);
    const Replay items = WithItems();
    ASSERT_TRUE(DecodeReplay(EncodeReplay(items), back, error)) << error;
    EXPECT_EQ(back, items);
    ASSERT_TRUE(ReplayFromLinkText(ReplayToLinkText(items), fromLink, error)) << error;
    EXPECT_EQ(fromLink, items);
    EXPECT_EQ(ReplayToLinkText(r).find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos)
        << "safe in a URL fragment as it is";
}

TEST(ReplayCodec, EveryCutAndChangedByteIsRefusedOrReadsAsTheSameReplay) {
    for (const Replay& sample : {Sample(), WithItems()}) {
        const std::string bytes = EncodeReplay(sample);
        for (size_t n = 0; n < bytes.size(); ++n) {
            Replay out;
            std::string error;
            EXPECT_FALSE(DecodeReplay(bytes.substr(0, n), out, error)) << "cut to " << n;
            EXPECT_FALSE(error.empty());
        }
        for (size_t i = 0; i < bytes.size(); ++i)
            for (uint8_t flip : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
                std::string damaged = bytes;
                damaged[i] = char(uint8_t(damaged[i]) ^ flip);
                Replay out;
                out.events.clear();
                std::string error;
                // A bit the packing never reads (the last byte's padding) leaves the very same replay.
                if (DecodeReplay(damaged, out, error)) {
                    EXPECT_EQ(out, sample) << "byte " << i << " ^ " << int(flip) << " read as another game";
                    continue;
                }
                EXPECT_FALSE(error.empty());
                EXPECT_EQ(out.events.size(), 0u) << "nothing is given out from a damaged replay";
            }
    }
}

TEST(ReplayCodec, OtherRulesAndOutOfRangeFieldsAreRefused) {
    struct Case {
        const char* what;
        void (*change)(Replay&);
        const char* says;
    };
    const Case cases[] = {
        {"newer rules", [](Replay& r) { r.rules = kRulesVersion + 1; }, "rules version"},
        {"level 0", [](Replay& r) { r.level = 0; }, "out of range"},
        {"level 201", [](Replay& r) { r.level = 201; }, "out of range"},
        {"phase 6", [](Replay& r) { r.phase = 6; }, "out of range"},
        {"events out of order", [](Replay& r) { r.events[3].frame = 1; }, "events"},
        {"input past the end", [](Replay& r) { r.frames = 10; }, "events"},
    };
    for (const Case& c : cases) {
        Replay r = Sample();
        c.change(r);
        Replay out;
        std::string error;
        EXPECT_FALSE(DecodeReplay(EncodeReplay(r), out, error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
    Replay out;
    std::string error;
    EXPECT_FALSE(DecodeReplay(std::string(kMaxReplayBytes + 1, 'F'), out, error));
    EXPECT_FALSE(ReplayFromLinkText("AB*CD", out, error));
    EXPECT_NE(error.find("damaged"), std::string::npos);
}

// Replays made before items were kept (format 1) or before stock changes were (format 2) still
// read, and each replay is written in the oldest format that holds it; items are refused in a
// format-1 body, stock changes in a format-2 one, and an item that is no button is damage.
TEST(ReplayCodec, OlderReplaysStillReadAndItemsNeedTheirFormat) {
    const Replay plain = Sample();
    const std::string old = EncodeReplay(plain);
    ASSERT_EQ(old[4], 1) << "written as older builds read it";
    Replay out;
    std::string error;
    ASSERT_TRUE(DecodeReplay(old, out, error)) << error;
    EXPECT_EQ(out, plain);
    EXPECT_FALSE(out.stock);

    const std::string bytes = EncodeReplay(WithItems());
    EXPECT_EQ(bytes[4], 2);
    std::string asOld = bytes;
    asOld[4] = 1;
    EXPECT_FALSE(DecodeReplay(asOld, out, error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    asOld[4] = 4;
    EXPECT_FALSE(DecodeReplay(asOld, out, error));
    EXPECT_NE(error.find("unknown format (4)"), std::string::npos) << error;

    Replay bought = WithItems();
    ReplayEvent purchase{ReplayEventKind::stock, bought.events.front().frame, 0, 0, 0, 3};
    bought.events.insert(bought.events.begin(), purchase);
    const std::string withStock = EncodeReplay(bought);
    EXPECT_EQ(withStock[4], 3);
    ASSERT_TRUE(DecodeReplay(withStock, out, error)) << error;
    EXPECT_EQ(out, bought);
    std::string asFormat2 = withStock;
    asFormat2[4] = 2;
    EXPECT_FALSE(DecodeReplay(asFormat2, out, error));
    Replay nothingBought = bought;
    nothingBought.events.front().count = 0;
    EXPECT_FALSE(DecodeReplay(EncodeReplay(nothingBought), out, error));
    EXPECT_NE(error.find("events"), std::string::npos) << error;

    Replay noButton = WithItems();
    noButton.events[noButton.events.size() - 4].item = kReplayItems;
    EXPECT_FALSE(DecodeReplay(EncodeReplay(noButton), out, error));
    EXPECT_NE(error.find("events"), std::string::npos) << error;
    Replay hoard = WithItems();
    (*hoard.stock)[0] = 2000000;
    EXPECT_FALSE(DecodeReplay(EncodeReplay(hoard), out, error));
    EXPECT_NE(error.find("out of range"), std::string::npos) << error;
}

// A link is taken as a whole address, as its fragment or as the bare text, blanks around it
// allowed; and refused when it is empty, too long or not a replay.
TEST(ReplayCodec, LinksAreReadFromAnAddressOrTheirTextAndRefusedWhenBad) {
    const Replay r = Sample();
    const std::string text = ReplayToLinkText(r);
    for (const std::string& link :
         {text, "#replay=" + text, "https://example.org/play/?a=1#replay=" + text, "  " + text + "\n"}) {
        Replay out;
        std::string error;
        EXPECT_TRUE(ReplayFromLink(link, out, error)) << link << ": " << error;
        EXPECT_EQ(out, r) << link;
    }
    const struct {
        std::string link, says;
    } bad[] = {
        {"https://example.org/#replay=", "empty"},
        {"#replay=" + std::string(kMaxReplayLinkChars + 1, 'A'), "too long"},
        {"#replay=" + text.substr(0, text.size() / 2), "damaged"},
        {"#replay=QUJD", "not a replay"},
    };
    for (const auto& c : bad) {
        Replay out;
        std::string error;
        EXPECT_FALSE(ReplayFromLink(c.link, out, error)) << c.link.substr(0, 60);
        EXPECT_NE(error.find(c.says), std::string::npos) << c.link.substr(0, 60) << ": " << error;
    }
}

}  // namespace
