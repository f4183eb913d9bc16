// The autoplayer: its choice of link, and level 1 played to its end through the real pointer.
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "framework/msg_system.h"
#include "level/autoplayer.h"
#include "level/board_pieces.h"
#include "level_fixture.h"

namespace leveltest {
namespace {

class AutoplayTest : public LevelTest {};

TEST_F(AutoplayTest, PrefersLongLinksThenHighNumbers) {
    StartEmptyLevel(1);
    auto pair = Row(64, 2, {-3, 2});            // two 64s
    auto triple = Row(4, 3, {-3, -1});          // three 4s
    auto otherTriple = Row(8, 3, {-3, -3.5f});  // three 8s: as long, higher
    PlaceBall(8, {0.5f, 2});                    // an 8 on its own
    auto link = BoardPieces(*level->ccScene()).BestLink();
    ASSERT_EQ(link.size(), 3u);
    EXPECT_EQ(link.front()->number, 8);
    for (size_t i = 1; i < link.size(); ++i)
        EXPECT_LT(eng::Distance(link[i]->GetNode()->position(), link[i - 1]->GetNode()->position()), 1.2f);
    (void)pair;
    (void)triple;
    (void)otherTriple;

    ClearPieces();
    PlaceBall(2, {-3, 0});
    PlaceBall(2, {-3 + 1.21f, 0});  // too far apart to link
    EXPECT_TRUE(BoardPieces(*level->ccScene()).BestLink().empty());
}

TEST_F(AutoplayTest, FollowsABentChain) {
    StartEmptyLevel(1);
    // An L of five 16s: the only way through all of them turns a corner.
    std::vector<BallPtr> chain = {PlaceBall(16, {-2, 0}), PlaceBall(16, {-0.85f, 0}),
                                  PlaceBall(16, {0.3f, 0}), PlaceBall(16, {0.3f, 1.15f}),
                                  PlaceBall(16, {0.3f, 2.3f})};
    auto link = BoardPieces(*level->ccScene()).BestLink();
    EXPECT_EQ(link.size(), 5u);
}

// The autoplayer takes a link once its own balls lie still, and only then; balls still falling
// elsewhere do not hold it up.
TEST_F(AutoplayTest, TakesALinkOnceItsBallsLieStill) {
    StartEmptyLevel(2);
    eng::Physics2D::SetGravity({0, -15});
    auto fall = [](const BallPtr& b) { b->body()->SetVelocity({0, -3}); };
    Autoplayer* bot = Autoplayer::Attach();
    bot->SetEnabled(true);
    const int before = bot->stats().moves;

    // Two 64s dropping side by side into the empty jar: nothing to take while they fall.
    auto pair = Row(64, 2, {-1, 0});
    for (auto& b : pair) fall(b);
    Seconds(0.4f);
    EXPECT_EQ(bot->stats().moves, before) << "a link of falling balls was taken";
    EXPECT_FALSE(bot->busy());
    for (int f = 0; f < 4 * 60 && bot->stats().moves == before; ++f) Frames(1);
    ASSERT_EQ(bot->stats().moves, before + 1) << "the landed pair was never taken";
    EXPECT_EQ(bot->stats().ballsLinked, 2);
    Seconds(2);  // the merge and its refill run their course

    // A pair lying on the floor is taken while a lone ball still drops in from the top.
    level->DisableInput();  // the board is busy for a frame
    Frames(1);
    ClearPieces();
    eng::Physics2D::SetGravity({0, 0});
    auto resting = Row(16, 2, {-1, -4.17f});
    auto dropping = PlaceBall(2, {1.5f, 3});
    fall(dropping);
    level->ReceiveInput();
    for (int f = 0; f < 60 && bot->stats().moves == before + 1; ++f) Frames(1);
    EXPECT_EQ(bot->stats().moves, before + 2) << "waited for a ball that is not in the link";
    EXPECT_GT(dropping->GetNode()->position().y, 0.0f) << "still on its way down";
    bot->SetEnabled(false);
}

// Plays level 1 with the autoplayer and prints one result line (read by the repeat test).
TEST_F(AutoplayTest, PlaysLevelOneToItsEnd) {
    StartLevel(1);
    ASSERT_NE(level->ccScene(), nullptr);
    Autoplayer* bot = Autoplayer::Attach();
    std::string result;
    for (const char* s : {"LevelSuccess", "LevelDefeat"})
        MsgSystem::Add(s, Callback([&result, s](const Args&) { result = s; }));
    for (int f = 0; f < 240 * 60 && result.empty(); ++f) eng::Engine::RunFrame();
    ASSERT_FALSE(result.empty()) << "no end after four minutes; moves " << bot->stats().moves;
    EXPECT_GT(bot->stats().moves, 0);
    std::printf("AUTOPLAY-RESULT %s score=%d steps=%d moves=%d linked=%d\n", result.c_str(),
                level->ccScene()->GetTemp("score"), level->ccScene()->GetTemp("step"), bot->stats().moves,
                bot->stats().ballsLinked);
    std::fflush(stdout);
}

std::string RunChild() {
    std::string cmd = "/proc/" + std::to_string(::getpid()) +
                      "/exe --gtest_filter=AutoplayTest.PlaysLevelOneToItsEnd 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return "";
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
    const size_t at = out.find("AUTOPLAY-RESULT ");
    if (at == std::string::npos) return "";
    return out.substr(at, out.find('\n', at) - at);
}

TEST(AutoplayRepeat, TheSameSeedPlaysTheSameGame) {
    const std::string first = RunChild();
    const std::string second = RunChild();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace leveltest
