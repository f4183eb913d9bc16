// The autoplayer: its choice of link, and level 1 played to its end through the real pointer.
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "framework/msg_system.h"
#include "level/autoplayer.h"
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
    auto link = Autoplayer::FindBestLink(*level->ccScene);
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
    EXPECT_TRUE(Autoplayer::FindBestLink(*level->ccScene).empty());
}

TEST_F(AutoplayTest, FollowsABentChain) {
    StartEmptyLevel(1);
    // An L of five 16s: the only way through all of them turns a corner.
    std::vector<BallPtr> chain = {PlaceBall(16, {-2, 0}), PlaceBall(16, {-0.85f, 0}),
                                  PlaceBall(16, {0.3f, 0}), PlaceBall(16, {0.3f, 1.15f}),
                                  PlaceBall(16, {0.3f, 2.3f})};
    auto link = Autoplayer::FindBestLink(*level->ccScene);
    EXPECT_EQ(link.size(), 5u);
}

// Plays level 1 with the autoplayer and prints one result line (read by the repeat test).
TEST_F(AutoplayTest, PlaysLevelOneToItsEnd) {
    StartLevel(1);
    ASSERT_NE(level->ccScene, nullptr);
    Autoplayer* bot = Autoplayer::Attach();
    std::string result;
    for (const char* s : {"LevelSuccess", "LevelDefeat"})
        MsgSystem::Add(s, Callback([&result, s](const Args&) { result = s; }));
    for (int f = 0; f < 240 * 60 && result.empty(); ++f) eng::Engine::RunFrame();
    ASSERT_FALSE(result.empty()) << "no end after four minutes; moves " << bot->stats().moves;
    EXPECT_GT(bot->stats().moves, 0);
    std::printf("AUTOPLAY-RESULT %s score=%d steps=%d moves=%d linked=%d\n", result.c_str(),
                level->ccScene->GetTemp("score"), level->ccScene->GetTemp("step"), bot->stats().moves,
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
