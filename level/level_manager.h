#pragma once
// LevelManager: the level controller, one component on the controller node of the scene "Game".
//
// When it starts (the frame after the scene is built) it sets the level up, in this order: the
// board's physics, touch listeners, effect pools, the level record "level" + N from the data
// "sceneInfo" and the registry (CCScene) built on it, the merge rules with the first fill of 30
// pieces, the link line, then the HUD ("SceneUI") and the briefing ("TaskUI"). From then on it
// keeps the input gate and watches the board (a stuck board, the idle hint, the lesson), and its
// three helpers do the rest: the link gesture (LinkGesture), the merge on release with the event
// pipeline of board events and the level's result (LevelResult), and the feedback (LevelEffects).
// Pieces, the HUD and the end screens reach it through GetInstance(): they read its state through
// const queries and change it only through its commands.
//
// Scene properties: { "type": "LevelManager", "sceneCamera": "SceneCamera", "effectCamera":
// "EffectCamera" } (node paths from a scene root, or relative to this node).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "framework/callback.h"
#include "framework/cc_object.h"
#include "framework/cc_pool.h"
#include "framework/enum_traits.h"
#include "framework/scene_types.h"
#include "level/ball.h"
#include "level/board_pieces.h"
#include "level/combine_manager.h"
#include "level/level_effects.h"
#include "level/level_result.h"
#include "level/line_handler.h"
#include "level/link_gesture.h"

namespace eng {
class Camera;
class Node;
}  // namespace eng
class CCScene;
class CCUser;
class CCGui;

/// The input gate.
enum class LevelInputState : int {
    READY = 0,    ///< before the first fill has ended; touches are ignored
    START = 1,    ///< idle; a touch on a ball starts a link
    TOUCH = 2,    ///< a link is being dragged
    SELECT = 3,   ///< the bomb item waits for a ball
    DISABLE = 4,  ///< board events run; touches start nothing
};

/// How far the level's ending has gone.
enum class ResultStep : int {
    NONE = 0,     ///< being played
    STEP = 1,     ///< target reached; remaining steps are being converted
    SUCCESS = 2,  ///< conversion over; the win is being recorded
    DEFEAT = 3,   ///< out of steps
    END = 4,      ///< recorded, end screen open
};

template <>
struct EnumTraits<LevelInputState> {
    using E = LevelInputState;
    static constexpr EnumEntry<E> entries[] = {FIZZ_ENUM_ENTRY(E, READY), FIZZ_ENUM_ENTRY(E, START),
                                               FIZZ_ENUM_ENTRY(E, TOUCH), FIZZ_ENUM_ENTRY(E, SELECT),
                                               FIZZ_ENUM_ENTRY(E, DISABLE)};
};
template <>
struct EnumTraits<ResultStep> {
    using E = ResultStep;
    static constexpr EnumEntry<E> entries[] = {FIZZ_ENUM_ENTRY(E, NONE), FIZZ_ENUM_ENTRY(E, STEP),
                                               FIZZ_ENUM_ENTRY(E, SUCCESS), FIZZ_ENUM_ENTRY(E, DEFEAT),
                                               FIZZ_ENUM_ENTRY(E, END)};
};

class LevelManager : public eng::Component, public ITouchListener {
  public:
    using BallPtr = std::shared_ptr<Ball>;
    using BallList = std::vector<BallPtr>;

    LevelManager();
    ~LevelManager() override;

    /// The active controller (null when no level is loaded).
    static LevelManager* GetInstance();
    /// min(run-time value "selectLevel", 200).
    static int GetCurLevel();

    // --- what the level is in (read by the pieces, the HUD, the end screens and the tests) ---
    /// The input gate.
    LevelInputState inputState() const { return inputState_; }
    /// How far the level's ending has gone.
    ResultStep resultStep() const { return result_.resultStep(); }
    /// The level registry: info = the level record, temp = the running values. Null when the
    /// level record was missing or unreadable. The HUD's screens keep it while they show.
    const std::shared_ptr<CCScene>& ccScene() const { return ccScene_; }
    /// The merge rules (null when the level has no registry).
    CombineManager* combineManager() const { return combineManager_.get(); }
    int curLevel() const { return curLevel_; }
    /// Pipeline passes still asked for.
    int eventPipeLineCount() const { return result_.eventPipeLineCount(); }
    /// The link, in the order joined.
    const BallList& selectBalls() const { return gesture_.selectBalls(); }
    /// Balls queued to explode (2048s) and to be graded up by a bomb at the next board event.
    const BallList& primeBalls() const { return result_.primeBalls(); }
    const BallList& bombBalls() const { return result_.bombBalls(); }
    /// Balls a live line trigger has caught this step.
    const BallList& TriggerbombBalls() const { return result_.TriggerbombBalls(); }
    const LineHandler& lineHandler() const { return gesture_.lineHandler(); }
    /// The link score preview and its label.
    eng::Node* scorePanel() const { return gesture_.scorePanel(); }
    eng::Node* scoreText() const { return gesture_.scoreText(); }
    /// The board's camera (set on the node).
    eng::Camera* sceneCamera() const { return sceneCamera_.get(); }
    /// Draws the effects that fly to and from the HUD (layer "TransparentFX") over it, with the
    /// board's view; off while a screen covers the board (set on the node, optional).
    eng::Camera* effectCamera() const { return effectCamera_.get(); }
    /// World positions of the HUD's energy, step and score labels (from the HUD at set-up).
    eng::Vec3 energyPos() const { return energyPos_; }
    eng::Vec3 stepPos() const { return stepPos_; }
    eng::Vec3 scorePos() const { return scorePos_; }

    // effect pools (made at set-up)
    CCNodePool* windBallPool() const { return effects_.windBallPool(); }
    CCNodePool* pointPool() const { return effects_.pointPool(); }
    CCNodePool* popWordPool() const { return effects_.popWordPool(); }
    CCNodePool* scorePopPool() const { return effects_.scorePopPool(); }
    CCNodePool* funncyPannelPool() const { return effects_.funncyPannelPool(); }
    CCNodePool* triggerPool() const { return effects_.triggerPool(); }
    CCNodePool* combineEffectPool() const { return effects_.combineEffectPool(); }
    CCNodePool* gradeEffectPool() const { return effects_.gradeEffectPool(); }
    CCNodePool* bombEffectPool() const { return effects_.bombEffectPool(); }
    CCNodePool* moveEffectPool() const { return effects_.moveEffectPool(); }
    CCNodePool* energyBurstEffectPool() const { return effects_.energyBurstEffectPool(); }
    /// The score-up badge pool; shared by the HUD. Made again by each level's set-up (null
    /// before the first).
    static CCNodePool* scoreUpPool();

    // --- the input gate ---
    /// Opens input: gate START.
    void ReceiveInput() { inputState_ = LevelInputState::START; }
    /// Empties the link, hides the preview, clears the line, gate DISABLE.
    void DisableInput();
    /// The bomb item waits for the ball it is to hit: gate SELECT.
    void AwaitBombTarget() { inputState_ = LevelInputState::SELECT; }
    /// Leaves the level where it stands (the level runner moving on): its routines stop and it
    /// counts as recorded, so nothing still in flight ends it later.
    void Abandon();

    // --- set-up and spawning ---
    /// Spawns `count` pieces at 0.1 s intervals (fruit and chocolate by chance), then opens input
    /// when asked and the game is playing.
    eng::Routine AddBalls(int count, bool openInput);
    /// Places one piece through the registry and pushes it into the jar with (-800, -300).
    void AddObj(SceneObjType sceneObjType, eng::Vec3 pos, BallType ballType, int ballNumber);
    /// Runs `then` once the pour is over: input has opened and the last pieces have had
    /// PourSettleTime to land (a screen opened then does not show pieces falling through it).
    void AfterPour(Callback then);
    eng::Routine WaitForPour(Callback then);
    static constexpr float PourSettleTime = 1.2f;
    /// World units between the centres of two balls that may be linked.
    static constexpr float LinkDistance = board::kLinkDistance;

    // --- link gesture ---
    void RegisterTouchEvents() override;
    void UnregisterTouchEvents() override;
    void OnTouchStart(const Args& args) override;
    void OnTouchMove(const Args& args) override;
    void OnTouchCancel(const Args& args) override;
    /// The release: merges the link into its last ball.
    void OnTouchEnd(const Args& args) override;
    LinkGesture& gesture() { return gesture_; }
    const LinkGesture& gesture() const { return gesture_; }
    /// The ball under a screen point (ray through the root camera, then down into "Ball").
    BallPtr FindBallAtScreen(eng::Vec3 screenPos) const { return gesture_.FindBallAtScreen(screenPos); }
    /// The ball under a point of the board (world units).
    BallPtr FindBallAt(eng::Vec2 boardPos) const { return gesture_.FindBallAt(boardPos); }

    // --- merge resolution and result (level_result.h) ---
    LevelResult& result() { return result_; }
    const LevelResult& result() const { return result_; }
    /// Adds number x multiplier to the score (showing a score pop); returns the new score.
    int AddScore(Ball* ball, int number) { return result_.AddScore(ball, number); }
    void RemoveBall(const BallPtr& ball) { result_.RemoveBall(ball); }
    void RemoveBalls(const BallList& balls) { result_.RemoveBalls(balls); }
    /// A live line trigger touched `ball`: unless it is the merge's survivor or caught already,
    /// it scores, bursts and leaves the board with the others caught this step, and the
    /// triggers are taken back.
    void CatchInBeam(const BallPtr& ball) { result_.CatchInBeam(ball); }
    void CachPrime(const BallPtr& ball) { result_.CachPrime(ball); }
    void CachBomb(const BallPtr& ball) { result_.CachBomb(ball); }
    /// Queues every ball within `range` of `ball` for a grade-up.
    void GenerateBombs(const ISceneObject* ball, float range) { result_.GenerateBombs(ball, range); }
    /// Asks for a pass of the event pipeline (starting it when none runs).
    void StartEventPipeLine() { result_.StartEventPipeLine(); }
    int StartScoreUp() { return result_.StartScoreUp(); }
    int GetScoreUpNumber() const { return result_.GetScoreUpNumber(); }
    /// floor(score / 100 + reward x (floor(score / target) + 1)), in 32-bit floats.
    int GetReward(float score, float targetScore) const { return result_.GetReward(score, targetScore); }
    /// Pays a won level's coins into the record and saves it at once.
    void PayReward(int coins) { result_.PayReward(coins); }
    bool CheckLevelResult() const { return result_.CheckLevelResult(); }
    bool CheckStepOut() const { return result_.CheckStepOut(); }
    void LevelSuccess() { result_.LevelSuccess(); }
    void LevelDefeat() { result_.LevelDefeat(); }
    /// A level lost on steps may go on once per attempt with a few steps more (the defeat
    /// screen's offer, paid by a video or coins): true from the defeat until it is taken.
    bool CanContinue() const { return result_.CanContinue(); }
    /// Takes the offer: `steps` more, the defeat screen closed, the board refilled and play
    /// going on. False (nothing changes) when the offer is not open.
    bool ContinueWithSteps(int steps) { return result_.ContinueWithSteps(steps); }
    /// Whether defeats make the offer at all (on; the balancer's runs turn it off, so that the
    /// win rates stay those of plain play). Kept for the run of the engine.
    static bool ContinueOffered();
    static void SetContinueOffered(bool offered);

    // --- feedback (level_effects.h) ---
    LevelEffects& effects() { return effects_; }
    const LevelEffects& effects() const { return effects_; }
    void TriggerPopWordsEffect(int count) { effects_.TriggerPopWordsEffect(count); }
    void TriggerBannerWords(const std::string& detail, Callback callback) {
        effects_.TriggerBannerWords(detail, std::move(callback));
    }
    void TriggerScorePopEffect(Ball* ball) { effects_.TriggerScorePopEffect(ball); }
    /// The wind item: twenty wind balls from below stir the board for about 2 s.
    eng::Routine Shake() { return effects_.Shake(); }
    /// The full jolt: a 2048 explodes, a bomb hits.
    static constexpr float kMaxJoltPixels = 7.0f;
    /// A short jolt of the board's view (`pixels` at its start, fading over 0.25 s); shorter and
    /// smaller where less motion is asked for.
    void ShakeScreen(float pixels = kMaxJoltPixels) { effects_.ShakeScreen(pixels); }
    /// The jolt of a merge of `linked` balls: none for small ones, growing with long links.
    static float MergeJolt(int linked);
    /// The praise word for a link of `linked` balls ("nice", "great", "wonderful"; "" for two).
    static const char* PraiseWord(int linked);
    /// The colour of the ball of `number` (the art's), for effects that take it on.
    static eng::Color BallColor(int number);
    /// Tints the particles of an effect with `color` (kept a little lighter).
    static void TintEffect(eng::Node* fx, eng::Color color);

    /// Shows an effect of `pool` at a world position, returned after `returnAfter` seconds of
    /// level time (0: only when the pool needs it back).
    eng::Node* ShowEffect(CCNodePool* pool, eng::Vec3 worldPos, float returnAfter) {
        return effects_.ShowEffect(pool, worldPos, returnAfter);
    }
    /// A one-off flourish outside the pools (the sweep of a line blast, a ball it knocks out):
    /// a fresh copy of the template at a world position and turn, gone after `life` seconds.
    eng::Node* PlayFlash(const std::string& templatePath, eng::Vec3 worldPos, float rotation, float life) {
        return effects_.PlayFlash(templatePath, worldPos, rotation, life);
    }

    // --- help on a stuck or idle board ---
    /// True while a screen covers the board (anything open but the HUD, the task panel and the
    /// bomb prompt).
    bool BoardCovered() const;
    /// Every ball of the board lies still (`BallAtRest`, board_pieces.h).
    bool BoardAtRest(float speed = kRestSpeed) const;
    /// The player holds an item that changes the board (a bomb or a wind).
    bool HasBoardItem() const;
    /// Whether the idle hint shows (the player's setting "hint", on unless switched off).
    static bool HintEnabled();
    static void SetHintEnabled(bool on);
    /// The link the idle hint pulses (empty while no hint shows).
    const BallList& hintBalls() const { return hintBalls_; }
    // --- the link's feel (link_feel.cpp) ---
    /// The note the link played last (1 ... 8, up a scale; 0 before any).
    int linkNote() const { return gesture_.linkNote(); }
    /// Balls the link refused (a drag that could not start or go on), each try counted once.
    int refusals() const { return gesture_.refusals(); }
    /// True while a refused ball wobbles.
    bool Wobbling(const BallPtr& ball) const { return gesture_.Wobbling(ball); }
    /// The link line's width for a link of `balls` balls: thicker as it grows.
    static float LinkLineWidth(size_t balls);
    /// Less motion: the player's setting "reducedMotion" (the pause screen's switch), or the
    /// system's wish (the browser's prefers-reduced-motion).
    static bool ReducedMotion();
    static void SetReducedMotion(bool on);
    /// 1, or 0.3 where less motion is asked for: jolts, wobbles and long tweens scale by it.
    static float MotionScale();

    // --- the first lesson (lesson.cpp) ---
    /// Shows the lesson on the board: a hand traces a real link over and over, the other balls
    /// dimmed, until the player merges a link. Level 1 shows it once; the pause screen again.
    void StartLesson();
    /// Ends it; `learnt` (a merge) remembers that it has been seen.
    void EndLesson(bool learnt);
    bool LessonShowing() const { return lessonActive_; }
    /// The player has merged a link in the lesson once ("lessonSeen").
    static bool LessonSeen();
    /// The link the lesson's hand traces (empty while none).
    const BallList& lessonBalls() const { return lessonBalls_; }

    /// Free wind shakes given to boards left without a link.
    int noMoveShakes() const { return noMoveShakes_; }
    /// Seconds without a touch before the hint shows.
    static constexpr float kHintDelay = 4.0f;

    /// Routines of the level's own that are running (pipeline, spawning, energy, steps, wind).
    int busyRoutines() const { return *busy_; }

    /// Fits the board's view to the screen: the jar's full width always shows, so a phone taller
    /// than 9:16 sees more of the board below the jar, never less of the jar. The line camera
    /// takes the same view and its picture covers it, the background covers it, and the HUD
    /// points the effects fly to are read again. Runs at set-up and whenever the screen changes.
    void FitBoardView();

    // --- component ---
    void Load(const eng::Json& props) override;
    void Save(eng::Json& props) const override;
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

  private:
    struct RunShared;
    static RunShared& Shared();
    static std::unique_ptr<CCNodePool>& ScoreUpPoolSlot();  // the effects make it each level
    friend class LevelEffects;
    friend class LevelResult;
    friend class LinkGesture;
    friend struct LevelManagerTestAccess;  // the tests' way to put the gate where play cannot

    LevelInputState inputState_ = LevelInputState::READY;
    std::shared_ptr<CCScene> ccScene_;
    std::unique_ptr<CombineManager> combineManager_;
    CCUser* user_ = nullptr;
    int curLevel_ = 1;
    eng::Handle<eng::Camera> sceneCamera_, effectCamera_;
    eng::Vec3 energyPos_{-2.5f, 5, 0}, stepPos_{3, 5, 0}, scorePos_{0, 5, 0};
    eng::Handle<eng::Component> sceneUI_;  // the HUD screen ("SceneUI")
    BallList hintBalls_, lessonBalls_;
    int noMoveShakes_ = 0;

    // set-up steps
    void ConfigureBoardPhysics();
    bool InitScene();
    void InitCombineManager();
    void InitSceneUI();
    void ReadHudPositions();
    void ShowEffectCamera();
    void OnLevelMissing();
    // help on a stuck or idle board (board_help.cpp)
    void WatchBoard();
    void WatchDeadEnd(bool open);
    void WatchHint(bool open);
    void ClearHint();
    void ShowLinkMarks();
    eng::Node* LinkMark(size_t index);
    void WatchLesson();
    void ShowHintLight(const BallList& balls);
    eng::Handle<eng::Node> hintLight_;  // the light that runs along the hinted link
    bool lessonActive_ = false;
    float lessonClock_ = 0;
    eng::Handle<eng::Node> lessonDim_, lessonHand_, lessonText_;

    // game-state handlers (registered under the GameState keys; nothing sends those)
    void OnGameStart(const Args& args);
    void OnGamePause(const Args& args);
    void OnGameResume(const Args& args);
    void OnGameStop(const Args& args);
    void OnGameRestart(const Args& args);

    bool HasScene() const { return ccScene_ != nullptr; }

    eng::Vec2 fittedScreen_{};      // the screen size the board's view was fitted to
    int hudReads_ = 0;              // frames left to read the HUD points again after a change
    float idleTime_ = 0;            // seconds of open input without a touch
    float stuckTime_ = 0;           // seconds the open board has had no link
    float stuckLook_ = 0;           // seconds since the board was last looked at for a link
    bool stuckSpell_ = false;       // the board has been shaken and has had no link since
    float hintClock_ = 0;           // time of the hint's pulse
    float hintLook_ = 0;            // seconds until the hinted link is looked for again
    eng::Handle<eng::Node> marks_;  // rings on the linked or hinted balls (FORE layer)
    std::string sceneCameraPath_, effectCameraPath_;
    std::shared_ptr<int> busy_ = std::make_shared<int>(0);
    bool listening_ = false;
    bool setUpDone_ = false;
    LinkGesture gesture_{*this};
    LevelEffects effects_{*this};
    LevelResult result_{*this};
};

/// Counts a running routine: made at the routine's start, it counts until the routine ends or is
/// dropped. The count is shared, so a frame dropped after its component stays safe.
class BusyToken {
  public:
    explicit BusyToken(std::shared_ptr<int> counter) : counter_(std::move(counter)) { ++*counter_; }
    BusyToken(const BusyToken&) = delete;
    BusyToken& operator=(const BusyToken&) = delete;
    ~BusyToken() { --*counter_; }

  private:
    std::shared_ptr<int> counter_;
};
