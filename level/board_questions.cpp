/*
 * Answers questions about a board snapshot without changing it. Linkable is the one rule for
 * joining two balls; BestLink searches paths built on it, while AnyLink and IsLink apply it pair
 * by pair.
 */
#include "level/board_questions.h"

#include <algorithm>
#include <functional>

namespace board {
namespace {

// A cap on the depth-first search per start ball: boards hold thirty-odd pieces, so a cluster of
// one number is small, but a pathological one must not stall a frame.
constexpr int kSearchBudget = 20000;

}  // namespace

bool Linkable(const BoardBall& a, const BoardBall& b) {
    return a.number == b.number && eng::Distance(a.pos, b.pos) < kLinkDistance;
}

BoardLink BestLink(const BoardSnapshot& board) {
    const size_t count = board.size();
    std::vector<std::vector<size_t>> next(count);
    for (size_t i = 0; i < count; ++i)
        for (size_t j = 0; j < count; ++j)
            if (i != j && Linkable(board[i], board[j])) next[i].push_back(j);

    BoardLink best, path;
    int bestNumber = 0;
    std::vector<char> used(count, 0);
    int budget = 0;
    // Depth-first walk: path holds the balls up to `at`, and used keeps a ball from joining twice.
    // Both are undone after each branch, so the next neighbour starts from the same state.
    std::function<void(size_t)> walk = [&](size_t at) {
        if (--budget < 0) return;
        const int number = board[at].number;
        // Strict comparisons keep the first of equal links: after a pair of 4s, a pair of 8s
        // replaces it (2 == 2, 8 > 4), but another pair of 4s does not.
        if (path.size() > best.size() || (path.size() == best.size() && number > bestNumber)) {
            best = path;
            bestNumber = number;
        }
        for (size_t to : next[at]) {
            if (used[to]) continue;
            used[to] = 1;
            path.push_back(to);
            walk(to);
            path.pop_back();
            used[to] = 0;
        }
    };
    for (size_t start = 0; start < count; ++start) {
        if (next[start].empty()) continue;
        // Renewed for each start, so one dense cluster cannot use up the search of the others;
        // when it runs out, the best path so far stands.
        budget = kSearchBudget;
        used[start] = 1;
        path = {start};
        walk(start);
        used[start] = 0;
    }
    if (best.size() < 2) best.clear();
    return best;
}

bool AnyLink(const BoardSnapshot& board) {
    for (size_t i = 0; i < board.size(); ++i)
        for (size_t j = i + 1; j < board.size(); ++j)
            if (Linkable(board[i], board[j])) return true;
    return false;
}

// Distance is ignored: two 4s five units apart are a pair but no link, the case where a shake can
// help.
bool AnyPair(const BoardSnapshot& board) {
    for (size_t i = 0; i < board.size(); ++i)
        for (size_t j = i + 1; j < board.size(); ++j)
            if (board[i].number == board[j].number) return true;
    return false;
}

BoardLink HintLink(const BoardSnapshot& board, size_t maxBalls) {
    BoardLink link = BestLink(board);
    if (link.size() > maxBalls) link.resize(maxBalls);
    return link;
}

bool IsLink(const BoardSnapshot& board, const BoardLink& link) {
    if (link.size() < 2) return false;
    for (size_t i = 0; i < link.size(); ++i) {
        if (link[i] >= board.size()) return false;
        // Looks only at earlier entries, so {0, 1, 0} fails at its third.
        if (std::find(link.begin(), link.begin() + static_cast<std::ptrdiff_t>(i), link[i]) !=
            link.begin() + static_cast<std::ptrdiff_t>(i))
            return false;
        if (i > 0 && !Linkable(board[link[i - 1]], board[link[i]])) return false;
    }
    return true;
}

// True for an empty link, so callers check for that first.
bool AtRest(const BoardSnapshot& board, const BoardLink& link) {
    return std::all_of(link.begin(), link.end(),
                       [&](size_t i) { return i < board.size() && board[i].atRest; });
}

}  // namespace board
