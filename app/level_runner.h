#pragma once
// LevelRunner: plays levels one after another in this process, headless, with the autoplayer at
// the controls. The game starts once (engine, components, services, scene "Main", main menu);
// each Play() then opens a level as level selection would ("selectLevel", CCGame::Start, also
// from the end screens), lets the autoplayer play it through the real pointer path and reads the
// level's values when "LevelSuccess" or "LevelDefeat" is announced. The balancer, the soak and
// the end-to-end tests share it. Defeats make no continue offer in its runs (plain play).
//
//   LevelRunner runner;                       // one per process: the engine is process-wide
//   if (!runner.Init()) return 1;
//   LevelRunResult r = runner.Play(12, 7);    // level 12 with seed 7
//   r.won, r.stepsLeftAtTarget, r.score ...
//
// A run with the same (level, seed) gives the same result whatever was played before it: the
// generator is seeded at the start of each Play, each level starts at the same phase of the frame
// clock and loads a fresh scene (the physics world, the pools and the pieces go with the old one).
// That holds while the process is young: the engine's fixed-step accumulator drifts by a few
// nanoseconds every six frames, and after about 2.7 million frames (12 hours of game time) the
// physics steps fall on other frames. Repeatable() says when to hand over to a fresh process.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct LevelRunResult {
    int level = 0;
    uint32_t seed = 0;
    bool won = false;
    /// The level did not end within the frame cap, or stalled (counted as a defeat, reported
    /// apart).
    bool timedOut = false;
    /// The board had no move for LevelRunnerOptions::stallFrames while the level was still being
    /// played: no two equal balls touch and nothing shakes them loose. Implies timedOut.
    bool stalled = false;
    /// Final score, including the bonus of the remaining-step conversion after a win.
    int score = 0;
    /// The level's target score (for collect levels the star base).
    int target = 0;
    /// A collect level (fruit targets) rather than a score level.
    bool collect = false;
    /// Collect levels: fruit caught (all kinds) and fruit asked for.
    int fruitCaught = 0;
    int fruitNeeded = 0;
    /// Steps used at the end (after a win: the whole budget, as conversion uses the rest).
    int stepsUsed = 0;
    int stepBudget = 0;
    /// Budget minus steps used when the target was reached (the success banner); -1 when it was
    /// not. The difficulty measure: a win leaves few or many steps over.
    int stepsLeftAtTarget = -1;
    /// Score when the target was reached (before the conversion bonus); 0 when it was not.
    int scoreAtTarget = 0;
    /// Game time from the start of the level's scene switch to its end.
    double gameSeconds = 0;
    /// Frames it took (the cost of the run).
    long long frames = 0;
};

struct LevelRunnerOptions {
    /// Player data folder; empty: a fresh temporary folder, removed again by the runner.
    std::string dataDir;
    /// Resources folder; empty: the build's.
    std::string resourcesDir;
    /// A level still running after this many frames is stopped and counted as a timeout
    /// (15 minutes of game time at 60 frames a second; a real level ends well inside it).
    long long frameCap = 15 * 60 * 60;
    /// A level in play with no move for this many frames is stuck (no two equal balls touch, and
    /// nothing on a still board will change that): it is stopped and counted as a timeout (0: wait
    /// for the frame cap). A move normally follows within two seconds.
    long long stallFrames = 10 * 60;
    /// Stop as soon as the result is decided (the target reached, or the steps used up), without
    /// the banner and the remaining-step conversion: score and stepsUsed are then those of that
    /// moment. Saves the frames of the ending; the balancer's default.
    bool stopAtTarget = false;
    /// Keep the game's log off stderr.
    bool quiet = true;
    /// A folder where each run that timed out or stalled (and with keepDefeats each lost one) is
    /// kept as a replay, "level<N>-seed<S>.fzr" with the game's seed: `fizzlebrook --replay` plays
    /// that very run again. Empty: $FIZZ_KEEP_REPLAYS when set, else none kept.
    std::string keepReplaysDir;
    bool keepDefeats = false;
    /// Called after every frame of a level once its scene is up (LevelManager::GetInstance() is
    /// then the level being played): a tool's window on the level as it goes.
    std::function<void()> afterFrame;
};

class LevelRunner {
  public:
    explicit LevelRunner(LevelRunnerOptions options = {});
    ~LevelRunner();  ///< shuts the engine down (and removes a temporary data folder)
    LevelRunner(const LevelRunner&) = delete;
    LevelRunner& operator=(const LevelRunner&) = delete;

    /// Starts the game headless and waits for the main menu. False when it could not start.
    bool Init();
    /// Plays `level` with the generator seeded by `seed`, to its result or the frame cap.
    LevelRunResult Play(int level, uint32_t seed);

    /// Frames run since Init (start-up included).
    long long totalFrames() const;
    /// Frames a process may run with every run still repeating exactly (see the class comment),
    /// with room for one more long level.
    static constexpr long long kRepeatableFrames = 1'500'000;
    /// True while runs in this process repeat those of a fresh one.
    bool Repeatable() const { return totalFrames() < kRepeatableFrames; }
    const LevelRunnerOptions& options() const;

  private:
    struct State;
    void KeepReplay(const LevelRunResult& r) const;
    std::unique_ptr<State> s_;
};
