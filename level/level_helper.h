#pragma once
// LevelHelper: the base of the level controller's helpers (the link gesture, the result, the
// effects). A helper is made with its controller and lives as long as it; it reaches the
// controller's state through `level_`, and starts its routines on it, so they end with the level.
#include <memory>
#include <vector>

class Ball;
class LevelManager;

class LevelHelper {
  public:
    using BallPtr = std::shared_ptr<Ball>;
    using BallList = std::vector<BallPtr>;

    LevelHelper(const LevelHelper&) = delete;
    LevelHelper& operator=(const LevelHelper&) = delete;

  protected:
    explicit LevelHelper(LevelManager& level) : level_(level) {}
    ~LevelHelper() = default;

    LevelManager& level_;
};
