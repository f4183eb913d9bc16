/*
 * Works out what a merge yields, draws the numbers of new balls and picks the balls an item or
 * explosion hits. Combine builds its report from the GetResult methods, which rest on two matching
 * loops over powers of ballBasePower. AddBalls draws through AddBallCount, whose ballCounter
 * tallies persist between calls. The pickers all start from AllBalls, a fresh list that they can
 * cut down without touching the scene's table.
 */
#include "level/combine_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "framework/cc_config.h"
#include "framework/cc_scene.h"
#include "level/ball.h"

// The arithmetic below is done in 32-bit floats on purpose: the score table was balanced with it.

float CombineManager::GetNearestMultiple(int count) const {
    const float b = static_cast<float>(ballBasePower);
    float r = b;
    int p = 1;
    // The next power is taken once count reaches the current one plus the base, so the result can
    // exceed count. With base 2, counts 2 and 3 give 2, 4 and 5 give 4, and 6 to 9 give 8. The
    // base must be above 1 for the loop to end.
    while (r + b <= static_cast<float>(count)) {
        ++p;
        r = std::pow(b, static_cast<float>(p));
    }
    return r;
}

// Same steps as GetNearestMultiple, but returns the exponent: with base 2, number 2 gives 1 and 8
// gives 3.
int CombineManager::GetNearestPowerOf(int number) const {
    const float b = static_cast<float>(ballBasePower);
    int p = 1;
    while (std::pow(b, static_cast<float>(p)) + b <= static_cast<float>(number)) ++p;
    return p;
}

int CombineManager::GetScoreByNumber(int number) const {
    return CCConfig::ScoreBase + CCConfig::ScoreOffset * (GetNearestPowerOf(number) - 1);
}

float CombineManager::GetMultipleByCount(int count) const {
    if (count <= 2) return 1;
    if (count == 3) return 2;
    if (count <= 5) return 3;
    if (count <= 7) return 4;
    return 5;
}

// With base 2, three balls of 64 make 128 and six make 512; larger products stop at MaxBallNumber.
int CombineManager::GetResultNumber(int originNumber, int count) const {
    const float merged = std::floor(GetNearestMultiple(count) * static_cast<float>(originNumber));
    return std::min(static_cast<int>(merged), CCConfig::MaxBallNumber);
}

int CombineManager::GetResultScore(int originNumber, int count) const {
    const float product = GetMultipleByCount(count) * static_cast<float>(GetScoreByNumber(originNumber));
    const float sum = product + static_cast<float>(count * CCConfig::ScoreOffset);
    return static_cast<int>(std::floor(sum));
}

int CombineManager::GetResultEnergy(int count) const {
    // Two balls give 25, four give 40, six give 55; the cap is reached at 15 balls.
    int energy = 5 * count;
    if (count <= 3)
        energy += 15;
    else if (count <= 5)
        energy += 20;
    else
        energy += 25;
    return energy >= 100 ? 100 : energy;  // the cap is the merge's own, not the bar's size
}

ResultType CombineManager::GetResultType(int count) const {
    if (count <= 2) return ResultType::COMMON;
    if (count <= 4) return ResultType::KICK;
    return ResultType::DEVOUR;
}

// Only the first ball's number is read, so the caller must pass balls of one number. Fewer than
// two balls, or a null first one, give a report marked false.
CombineReport CombineManager::Combine(const BallList& balls) const {
    if (balls.size() < 2 || !balls.front()) return CombineReport(false, 2, 2, 0, 0, ResultType::COMMON);
    const int originNumber = balls.front()->number;
    const int count = static_cast<int>(balls.size());
    return CombineReport(true, originNumber, GetResultNumber(originNumber, count),
                         GetResultScore(originNumber, count), GetResultEnergy(count), GetResultType(count));
}

std::vector<int> CombineManager::AddBalls(int count, int minPower, int maxPower) {
    std::vector<int> numbers;
    if (count <= 0) return numbers;
    numbers.reserve(static_cast<size_t>(count));
    int counter = 0;
    for (int i = 0; i < count; ++i) {
        for (;;) {
            // The upper bound is exclusive, as the index draw in GetBallsUnderCrush also relies
            // on: powers 1 to 4 give 2, 4 or 8.
            const int r = eng::Random::Range(minPower, maxPower);
            const int n = static_cast<int>(std::pow(2.0f, static_cast<float>(r)));
            // A refused number is drawn again. The counter is shared by the whole batch, and once
            // it reaches maxCounter nothing more is refused, which keeps this loop finite.
            if (AddBallCount(n, 1, counter)) {
                numbers.push_back(n);
                break;
            }
        }
    }
    return numbers;
}

// A number not seen before is accepted whatever the cap. Later additions are refused at
// maxCountPerball while refusals remain; a negative num is never refused and the tally stops at
// zero.
bool CombineManager::AddBallCount(int numberOfBall, int num, int& counter) {
    auto it = ballCounter.find(numberOfBall);
    if (it == ballCounter.end()) {
        ballCounter.emplace(numberOfBall, std::max(0, num));
        return true;
    }
    if (num >= 1 && it->second >= maxCountPerball && counter < maxCounter) {
        ++counter;
        return false;
    }
    it->second = std::max(0, it->second + num);
    return true;
}

CombineManager::BallList CombineManager::AllBalls() const {
    BallList out;
    if (!scene_) return out;
    auto* table = scene_->GetObjsOfType(SceneObjType::BALL);
    if (!table) return out;
    out.reserve(table->size());
    for (const auto& [id, obj] : *table)
        if (auto ball = std::dynamic_pointer_cast<Ball>(obj)) out.push_back(std::move(ball));
    return out;
}

CombineManager::BallList CombineManager::GetBallsUnderCrush(int count) const {
    BallList pool = AllBalls();
    BallList picks;
    const size_t n = std::min(static_cast<size_t>(std::max(0, count)), pool.size());
    for (size_t i = 0; i < n; ++i) {
        const int index = eng::Random::Range(0, static_cast<int>(pool.size()));
        picks.push_back(pool[static_cast<size_t>(index)]);
        // Removing each pick prevents duplicates; asking for 5 of 3 balls returns all 3 in random
        // order.
        pool.erase(pool.begin() + index);
    }
    return picks;
}

CombineManager::BallList CombineManager::GetBallsUnderBomb(const ISceneObject* originBall,
                                                           float radius) const {
    BallList out;
    eng::Node* origin = originBall ? originBall->GetNode() : nullptr;
    if (!origin) return out;
    const eng::Vec3 centre = origin->position();
    for (auto& ball : AllBalls()) {
        // The origin is left out of its own blast; distance is measured between centres, and a
        // ball exactly at the radius counts.
        if (static_cast<const ISceneObject*>(ball.get()) == originBall) continue;
        eng::Node* n = ball->GetNode();
        if (n && eng::Distance(n->position(), centre) <= radius) out.push_back(ball);
    }
    return out;
}

CombineManager::BallList CombineManager::GetBallsUnderBomb() const {
    return AllBalls();
}
