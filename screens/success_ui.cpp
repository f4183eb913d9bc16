/*
 * Pays the reward for a won level, shows how far its targets were met, flies in the stars earned
 * and leads on to the next level. UpdateData does the work in order: it reads score and target
 * from the level's scene, pays, fills the target bars and then starts the star routine.
 * SuccessUICoinAnim runs on its own and works out the reward again with the same GetReward call,
 * so its digits agree with the sum paid only while both use the same score and target.
 * ShowLevelTargets and FormatScore are free functions that need no screen object.
 */
#include "screens/success_ui.h"

#include <charconv>
#include <system_error>

#include "data/cc_user.h"
#include "data/data_system.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/core/charconv.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/platform/web.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "framework/cc_config.h"
#include "framework/cc_game.h"
#include "framework/cc_scene.h"
#include "framework/unix_utility.h"
#include "level/level_manager.h"
#include "level/replay_session.h"
#include "presentation/anim_lib.h"
#include "presentation/audio_system.h"
#include "sdk/sdk_bridger.h"

namespace {

void Report(CCConfig::EventType type, CCConfig::EventName name, const std::string& data) {
    if (SdkBridger* sdk = SdkBridger::GetInstance()) sdk->PostDesignEvent(type, name, data);
}

void SetFill(eng::Node* node, float amount) {
    if (!node) return;
    if (auto* image = node->GetComponent<eng::Image>()) image->fillAmount = amount;
}

void Show(eng::Node* node, bool shown) {
    if (node) node->SetActive(shown);
}

// Each star's shine starts 350 units below its resting place at the origin. StarAnim places it
// here and StarsOneByOne flies it from here, so both must use the same value.
constexpr eng::Vec3 kStarStart{0, -350, 0};

}  // namespace

// --- shared by both end screens --------------------------------------------------------------------

void ShowLevelTargets(eng::Node* screen, const CCScene& scene) {
    if (!screen) return;
    // A collect level shows panels 2 to 4, a score level panel 1. Panels are only switched on
    // here, so the template must start with them hidden.
    if (scene.GetTemp("targetType") != 0) {
        for (int k = 2; k <= 4; ++k) {
            const std::string panel = "TaskBg" + std::to_string(k);
            const std::string task = "task" + std::to_string(k);
            const int need = scene.GetInfo(task);
            Show(screen->Find(panel), true);
            // An absent task (need 0) counts as done rather than dividing by zero.
            SetFill(screen->Find(panel + "/Mask/Sp"),
                    need == 0 ? 1.0f
                              : static_cast<float>(scene.GetTemp(task + "get")) / static_cast<float>(need));
        }
        return;
    }
    // The bar is measured against the first star's threshold, so it is full as soon as one star is
    // earned.
    const float score = static_cast<float>(scene.GetTemp("score"));
    const float target = static_cast<float>(scene.GetInfo("score"));
    Show(screen->Find("TaskBg1"), true);
    SetFill(screen->Find("TaskBg1/Mask/Sp"),
            target > 0 ? score / target / CCConfig::TargetPercents[0] : 1.0f);
}

// The result is built from the range up to res.ptr, so the buffer needs no terminator. If the
// conversion fails, std::to_string takes over with six decimals: 1200 becomes "1200.000000".
std::string FormatScore(float score) {
    char buf[64];
    auto res = eng::ToChars(buf, buf + sizeof buf, score, std::chars_format::fixed);
    if (res.ec != std::errc()) return std::to_string(score);
    return std::string(buf, res.ptr);
}

// --- SuccessUI -------------------------------------------------------------------------------------

void SuccessUI::OnFirstUse() {
    Report(CCConfig::EventType::GUI, CCConfig::EventName::OPEN_GUI, "NextUI");
    AudioSystem::Play("USER", "success", false, 1.0f);
    if (eng::Node* next = node()->Find("Next")) AddClickEvent(next, Callback::Of<&SuccessUI::Next>(this));
    if (eng::Node* share = node()->Find("Share")) AddClickEvent(share, Callback::Of<&SuccessUI::Share>(this));
}

// The shines are hidden before the base class brings the screen in, so no star looks earned before
// its flight.
void SuccessUI::Enter() {
    if (eng::Node* stars = node()->Find("Stars"))
        for (int i = 0; i < 3; ++i)
            if (eng::Node* star = stars->GetChild(i))
                if (eng::Node* shine = star->Find("Shine")) shine->SetActive(false);
    CCGui::Enter();
}

std::string SuccessUI::ShareAddress() {
    const std::string page = eng::platform::PageAddress();
    // The attempt goes into the link only if there is a page address and the current session ended
    // in success. The null test on the session must stay ahead of the call to attempt().
    const ReplaySession* session = ReplaySession::Current();
    // Only a page has an address of its own to send the attempt to; elsewhere the store page.
    if (page.empty() || !session || session->attempt().end != ReplayEnd::success)
        return std::string(SdkBridger::SHARE_URL);
    return page + kReplayLinkMark + ReplayToLinkText(session->attempt());
}

void SuccessUI::Share(const Args& /*args*/) {
    AudioSystem::Play("GUI", "click", false, 1.0f);
    if (SdkBridger* sdk = SdkBridger::GetInstance()) sdk->Share(ShareTitle, ShareText, ShareAddress());
}

void SuccessUI::UpdateData(const Args& /*args*/) {
    LevelManager* level = LevelManager::GetInstance();
    // Without a level or its scene nothing is paid and nothing is drawn.
    if (!level || !level->ccScene()) return;
    const CCScene& scene = *level->ccScene();
    const float score = static_cast<float>(scene.GetTemp("score"));
    const float target = static_cast<float>(scene.GetInfo("score"));
    const int reward = level->GetReward(score, target);

    if (eng::Node* label = node()->Find("Score"))
        if (auto* text = label->GetComponent<eng::Text>()) text->SetText(FormatScore(score));

    // Paid and saved at once: a player who leaves the game on this screen keeps the coins.
    level->PayReward(reward);

    ShowLevelTargets(node(), scene);
    StarAnim(score, target);
}

// Resets the three shines and counts the thresholds reached. Only the count is passed on, and the
// routine flies in children 0 to earned - 1, so TargetPercents must rise from first to last: with
// two reached, stars 0 and 1 fly.
void SuccessUI::StarAnim(float score, float targetScore) {
    eng::Node* stars = node()->Find("Stars");
    if (!stars) return;
    int earned = 0;
    for (int i = 0; i < 3; ++i) {
        eng::Node* star = stars->GetChild(i);
        if (!star) continue;
        eng::Node* shine = star->Find("Shine");
        if (!shine) continue;
        shine->SetLocalPosition(kStarStart);
        shine->SetActive(false);  // shown as its flight begins
        if (score >= CCConfig::TargetPercents[i] * targetScore) {
            ++earned;
        } else {
            Show(star->Find("Back"), true);
            Show(star->Find("Mask"), true);
        }
    }
    StartRoutine(StarsOneByOne(stars->handle(), earned));
}

// The stars earned fly in one after another, each with its chime, a step higher each time.
eng::Routine SuccessUI::StarsOneByOne(eng::Handle<eng::Node> stars, int earned) {
    // At a motion scale of 1 a flight takes 0.35 s; at 0 it still takes 0.05 s, so the move never
    // gets a zero duration.
    const float flight = 0.3f * LevelManager::MotionScale() + 0.05f;
    for (int i = 0; i < earned; ++i) {
        // The star is looked up from the handle on each turn, because the screen may have closed
        // during the wait before it.
        eng::Node* row = stars.get();
        eng::Node* star = row ? row->GetChild(i) : nullptr;
        eng::Node* shine = star ? star->Find("Shine") : nullptr;
        if (!shine) co_return;
        shine->SetActive(true);
        co_await AnimLib::Move(shine, flight, kStarStart, {0, 0, 0});
        // The raw shine pointer was held across the flight, so the row is checked before it is
        // used again.
        if (!stars) co_return;
        if (auto* anim = shine->GetComponent<eng::SkeletonAnimation>())
            anim->SetAnimation(0, "animation", false);
        AudioSystem::Play("FUI", "star" + std::to_string(i + 1), false, 0.9f);
        ++starsShown;
        co_await eng::WaitForSeconds(0.12f * LevelManager::MotionScale());
    }
}

void SuccessUI::Next(const Args& /*args*/) {
    CCUser& user = DataSystem::GetUser();
    const int64_t now = UnixUtility::GetCurrentStamp();
    // The interstitial is paced by a stored stamp. The gap must be longer than the interval: if
    // that were 60, a gap of 60 shows nothing and 61 does. The new stamp then starts the next
    // interval.
    if (now - user.GetStamp("interInternalTime") > CCConfig::InterInternalTime) {
        if (SdkBridger* sdk = SdkBridger::GetInstance()) sdk->ShowInter(CCConfig::InterTag::SIGNIN_TO_MAIN);
        user.SetStamp("interInternalTime", now);
    }
    AudioSystem::Play("GUI", "click", false, 1.0f);
    Report(CCConfig::EventType::GUI, CCConfig::EventName::CLOSE_GUI, "NextUI");
    CCGame::Next();
}

// --- SuccessUICoinAnim -----------------------------------------------------------------------------

float SuccessUICoinAnim::OffsetNum(int num) {
    // Digit 0 sits at 0.9 and each higher digit one cell lower; with a cell height of 0.1, digit 7
    // would be at 0.2. Values outside 0 to 9 give 0, as happens to the leading digit of a reward
    // of 100000 or more.
    if (num < 0 || num > 9) return 0.0f;
    return 0.9f - CellHeight * static_cast<float>(num);
}

void SuccessUICoinAnim::Start() {
    // Different starting offsets keep the five wheels out of step while they spin.
    offsets_ = {0.9f, 0.4f, 0.1f, 0.7f, 0.3f};
    time_ = 0;
    hasChange_ = false;
    rewardCoin_ = 0;
    if (LevelManager* level = LevelManager::GetInstance(); level && level->ccScene()) {
        rewardCoin_ = level->GetReward(static_cast<float>(level->ccScene()->GetTemp("score")),
                                       static_cast<float>(level->ccScene()->GetInfo("score")));
    }
    const int r = rewardCoin_;
    // Digits are stored from the highest place down: a reward of 370 becomes 0, 0, 3, 7, 0.
    numArr_ = {r / 10000, r % 10000 / 1000, r % 1000 / 100, r % 100 / 10, r % 10};
    for (int k = 0; k < Digits; ++k) {
        eng::Node* num = node()->Find("Num" + std::to_string(k + 1));
        auto* image = num ? num->GetComponent<eng::RawImage>() : nullptr;
        list_[k] = image ? image->handle() : eng::Handle<eng::Component>();
    }
}

// Moves the offsets while the time is below SpinTime, wrapping from above 0.95 to -0.05, then
// writes the final digits once. The step is fixed per update, so the spinning speed follows the
// frame rate.
void SuccessUICoinAnim::Update() {
    time_ += eng::Time::deltaTime();
    if (time_ < SpinTime) {
        for (float& offset : offsets_) {
            offset += 0.03f;
            if (offset > 0.95f) offset = -0.05f;
        }
    } else if (time_ > SpinTime && !hasChange_) {
        UpDateCoin();
        hasChange_ = true;
    }
}

void SuccessUICoinAnim::FixedUpdate() {
    // Once the final digits are in place this must stop drawing, or the old spinning offsets would
    // overwrite them.
    if (hasChange_) return;
    for (int k = 0; k < Digits; ++k) Apply(k, offsets_[k]);
}

// The order is reversed because Num1 is the units wheel: for 370, Num1 gets 0, Num2 gets 7 and
// Num3 gets 3.
void SuccessUICoinAnim::UpDateCoin() {
    for (int k = 0; k < Digits; ++k) Apply(k, OffsetNum(numArr_[Digits - 1 - k]));
}

void SuccessUICoinAnim::Apply(int k, float offset) {
    // The cast holds because Start stores nothing but RawImage handles in list_. An empty handle,
    // from a missing wheel, is skipped.
    if (auto* image = static_cast<eng::RawImage*>(list_[k].get())) {
        image->uvRect.min.y = offset;
        image->uvRect.size.y = CellHeight;
    }
}
