#pragma once
// The level's end screens share how they show the way to the target; the success screen adds
// the coin reward, the stars and the rolling coin counter (SuccessUICoinAnim).
//
// SuccessUI ("SuccessUI", reported as "NextUI"): pays the reward when its data update runs
// (LevelManager::PayReward adds it to "coin" and saves at once), shows the score, the target
// panels and one to three stars, and "Next" goes on to the following level (with the paced
// interstitial). "Share" shares the screen with a link that plays the won attempt back (in a
// browser: the page's address with the replay in its fragment), elsewhere the store page.
#include <array>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "presentation/cc_gui.h"

namespace eng {
class Node;
class RawImage;
}  // namespace eng
class CCScene;

/// The target panels of an end screen: "TaskBg1" for a score level, with the fill of
/// "TaskBg1/Mask/Sp" at score / target (passed on as it is, so above 1 past the target); or
/// "TaskBg2" ... "TaskBg4" for a collect level, each filled got / need (full for an absent task).
void ShowLevelTargets(eng::Node* screen, const CCScene& scene);

/// The score as the success screen prints it: shortest single-precision text, no decimals for a
/// whole number ("2500", "1234.5").
std::string FormatScore(float score);

class SuccessUI : public CCGui {
  public:
    void OnFirstUse() override;
    /// Each star's shine is hidden until its own flight: none shows in its place while the screen
    /// fades in, nor waits in view below its place for the stars before it.
    void Enter() override;
    void UpdateData(const Args& args) override;
    /// Stars that have landed so far (each with its chime).
    int starsShown = 0;
    static constexpr const char* ShareTitle = "Fizzlebrook";
    static constexpr const char* ShareText = "Watch my win, then beat it!";
    /// What "Share" sends: the page's address + "#replay=" + the won attempt, or the store page.
    static std::string ShareAddress();

  private:
    /// The stars: the earned ones fly up into their places one after another, each playing
    /// "animation" and its chime (star1, star2, star3); the others show as empty.
    void StarAnim(float score, float targetScore);
    eng::Routine StarsOneByOne(eng::Handle<eng::Node> stars, int earned);
    /// "Next": the paced interstitial, the click, the report, then the next level.
    void Next(const Args& args);
    void Share(const Args& args);
};

/// The rolling five-digit coin counter of the success screen. Each of "Num1" (units) ... "Num5"
/// (ten-thousands) is a RawImage showing one cell of a vertical strip of the digits 0 (top) to 9
/// (bottom); the cell shown is picked by the uv rectangle's y offset, 0.9 - 0.1 x digit. The
/// digits spin for 0.8 s, then stop on the level's reward.
class SuccessUICoinAnim : public eng::Component {
  public:
    static constexpr int Digits = 5;
    static constexpr float SpinTime = 0.8f;
    /// Height of one digit's cell in the strip (uv units).
    static constexpr float CellHeight = 0.1f;

    /// The strip offset that shows `num` (0 for anything outside 0 ... 9).
    static float OffsetNum(int num);

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    int rewardCoin() const { return rewardCoin_; }
    bool hasChange() const { return hasChange_; }

  private:
    /// Shows the reward's digits: "Num1" the units, ... "Num5" the ten-thousands.
    void UpDateCoin();
    void Apply(int k, float offset);

    std::array<eng::Handle<eng::Component>, Digits> list_{};
    std::array<float, Digits> offsets_{0.9f, 0.4f, 0.1f, 0.7f, 0.3f};
    std::array<int, Digits> numArr_{};  ///< most significant first
    float time_ = 0;
    int rewardCoin_ = 0;
    bool hasChange_ = false;
};
