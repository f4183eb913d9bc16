// The board questions on boards made by hand: which link is best, whether any link or pair is
// left, whether a link still holds.
#include <gtest/gtest.h>

#include "level/board_questions.h"

namespace {

BoardBall B(int number, float x, float y, bool atRest = true) {
    return {number, {x, y}, atRest};
}

TEST(BoardQuestions, BestLink) {
    struct Case {
        const char* what;
        BoardSnapshot board;
        BoardLink best;
    };
    const Case cases[] = {
        {"an empty board", {}, {}},
        {"a lone ball", {B(2, 0, 0)}, {}},
        {"a pair just close enough", {B(2, 0, 0), B(2, 1.19f, 0)}, {0, 1}},
        {"a pair at the link distance is not touching", {B(2, 0, 0), B(2, 1.2f, 0)}, {}},
        {"touching balls of two numbers", {B(2, 0, 0), B(4, 1, 0)}, {}},
        {"longer beats higher", {B(64, 0, 3), B(64, 1, 3), B(4, 0, 0), B(4, 1, 0), B(4, 2, 0)}, {2, 3, 4}},
        {"as long: the higher number",
         {B(4, 0, 0), B(4, 1, 0), B(4, 2, 0), B(8, 0, 3), B(8, 1, 3), B(8, 2, 3)},
         {3, 4, 5}},
        {"all equal: the first found, from the earliest ball",
         {B(16, 0, 3), B(16, 1, 3), B(16, 0, 0), B(16, 1, 0)},
         {0, 1}},
        // An L of five listed out of order: the path follows the touches, not the list.
        {"a bent chain",
         {B(16, 0.3f, 1.15f), B(16, -2, 0), B(16, 0.3f, 0), B(16, 0.3f, 2.3f), B(16, -0.85f, 0)},
         {1, 4, 2, 0, 3}},
        // A centre with three arms that do not touch each other: two arms and the centre at most.
        {"a star", {B(8, 0, 0), B(8, 1, 0), B(8, -1, 0), B(8, 0, 1)}, {1, 0, 2}},
        // A ring of four: the whole ring, from the first ball round.
        {"a ring", {B(2, 0, 0), B(2, 1, 0), B(2, 1, 1), B(2, 0, 1)}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(board::BestLink(c.board), c.best) << c.what;
        EXPECT_EQ(board::AnyLink(c.board), !c.best.empty()) << c.what;
        if (!c.best.empty()) {
            EXPECT_TRUE(board::IsLink(c.board, c.best)) << c.what;
        }
    }
}

TEST(BoardQuestions, AnyPairCountsBallsApartToo) {
    EXPECT_FALSE(board::AnyPair({}));
    EXPECT_FALSE(board::AnyPair({B(2, 0, 0), B(4, 0.5f, 0), B(8, 5, 0)}));
    EXPECT_TRUE(board::AnyPair({B(2, 0, 0), B(4, 0.5f, 0), B(2, 5, 0)}));
    EXPECT_FALSE(board::AnyLink({B(2, 0, 0), B(4, 0.5f, 0), B(2, 5, 0)}));
}

TEST(BoardQuestions, HintLinkIsTheBestCutShort) {
    const BoardSnapshot chain = {B(32, 0, 0), B(32, 1, 0), B(32, 2, 0), B(32, 3, 0), B(32, 4, 0)};
    EXPECT_EQ(board::HintLink(chain), board::BestLink(chain));
    EXPECT_EQ(board::HintLink(chain, 3), (BoardLink{0, 1, 2}));
    EXPECT_TRUE(board::HintLink({B(2, 0, 0), B(2, 3, 0)}, 3).empty());
}

TEST(BoardQuestions, IsLinkAndAtRest) {
    const BoardSnapshot board = {B(4, 0, 0), B(4, 1, 0), B(4, 2, 0, false), B(8, 3, 0), B(4, 2.5f, 2)};
    struct Case {
        const char* what;
        BoardLink link;
        bool isLink;
        bool atRest;
    };
    const Case cases[] = {
        {"a chain", {0, 1, 2}, true, false},
        {"backwards", {1, 0}, true, true},
        {"one ball", {0}, false, true},
        {"nothing", {}, false, true},
        {"a gap", {0, 2}, false, false},
        {"another number", {2, 3}, false, false},
        {"a ball twice", {0, 1, 0}, false, true},
        {"a ball off the board", {0, 1, 9}, false, false},
        {"a ball rolled away", {2, 4}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(board::IsLink(board, c.link), c.isLink) << c.what;
        EXPECT_EQ(board::AtRest(board, c.link), c.atRest) << c.what;
    }
}

}  // namespace
