#pragma once
// CombineManager: the rule book of one level. From a link of equal balls it works out the merged
// number, the score, the energy and the kind of merge; it picks the numbers of new balls while
// keeping any one number from crowding the board; and it picks balls at random or within a blast
// radius for the board events. It owns no nodes and reads balls only through the level registry.
//
//   CombineManager rules(ccScene.get());
//   CombineReport r = rules.Combine(link);        // four 8s: number 32, score 800, energy 40, KICK
//   std::vector<int> next = rules.AddBalls(30, 1, 4);   // only 2, 4 and 8
#include <map>
#include <memory>
#include <vector>

#include "framework/enum_traits.h"

class Ball;
class CCScene;
class ISceneObject;

/// The kind of a merge by link length: 2 COMMON, 3 or 4 KICK, 5 or more DEVOUR.
enum class ResultType : int { COMMON = 0, KICK = 1, DEVOUR = 2 };

template <>
struct EnumTraits<ResultType> {
    using E = ResultType;
    static constexpr EnumEntry<E> entries[] = {FIZZ_ENUM_ENTRY(E, COMMON), FIZZ_ENUM_ENTRY(E, KICK),
                                               FIZZ_ENUM_ENTRY(E, DEVOUR)};
};

/// The outcome of one merge (a value; copied freely).
struct CombineReport {
    CombineReport(bool isSuccess, int originNumber, int number, int score, int energy, ResultType result)
        : originNumber(originNumber),
          number(number),
          score(score),
          energy(energy),
          result(result),
          isSuccess(isSuccess) {}

    int originNumber;   ///< number of the linked balls
    int number;         ///< number of the merged ball (at most 2048)
    int score;          ///< score before the score-up multiplier
    int energy;         ///< energy the merge adds (at most 100)
    ResultType result;  ///< kind of merge
    bool isSuccess;     ///< false for a link shorter than two balls
};

class CombineManager {
  public:
    using BallList = std::vector<std::shared_ptr<Ball>>;

    /// `scene` is the level registry the random and in-range picks read; null picks nothing.
    explicit CombineManager(CCScene* scene = nullptr) : scene_(scene) {}

    int ballBasePower = 2;           ///< base of ball numbers and of the length multiplier
    int maxCountPerball = 10;        ///< balls of one number the spawn counter takes without refusal
    int maxCounter = 10;             ///< refusals one spawn request may make before it accepts anything
    std::map<int, int> ballCounter;  ///< ball number -> how many the spawn counter holds as present

    /// The merge of `balls` (only the first ball's number is read). Fewer than two balls give the
    /// failed report (false, 2, 2, 0, 0, COMMON).
    CombineReport Combine(const BallList& balls) const;
    /// min(floor(multiplier(count) x originNumber), 2048).
    int GetResultNumber(int originNumber, int count) const;
    /// floor(multiple(count) x base score(originNumber) + count x 50), in 32-bit floats.
    int GetResultScore(int originNumber, int count) const;
    /// 5 x count plus 15 / 20 / 25 by length, capped at 100.
    int GetResultEnergy(int count) const;
    ResultType GetResultType(int count) const;

    /// `count` spawn numbers 2^r with minPower <= r < maxPower, each recorded by the spawn
    /// counter; a number already held 10 times is redrawn, at most 10 times per call.
    std::vector<int> AddBalls(int count, int minPower, int maxPower);
    /// Records `num` more balls of `numberOfBall` (negative lowers it, never below 0). Refuses (false,
    /// and counts the refusal in `counter`) a gain for a number held maxCountPerball times or
    /// more while `counter` is below maxCounter.
    bool AddBallCount(int numberOfBall, int num, int& counter);

    /// Up to `count` distinct registered balls, picked at random, in the order picked.
    BallList GetBallsUnderCrush(int count) const;
    /// Every registered ball but `originBall` whose world position is within `radius` of it (an
    /// exact `radius` counts), in registry order. `originBall` need not be registered.
    BallList GetBallsUnderBomb(const ISceneObject* originBall, float radius) const;
    /// Every registered ball.
    BallList GetBallsUnderBomb() const;

    void SetScene(CCScene* scene) { scene_ = scene; }

  private:
    float GetNearestMultiple(int count) const;
    int GetNearestPowerOf(int number) const;
    int GetScoreByNumber(int number) const;
    float GetMultipleByCount(int count) const;
    BallList AllBalls() const;

    CCScene* scene_;
};
