/*
 * Shows a week of reward cells and pays for signing in the current day, directly or through a
 * rewarded video. The day number and reward texts are loaded on first use, while the ticks and
 * backgrounds are redrawn at each data update. Both ways of signing go through the user's SignIn,
 * whose result decides whether GetReward may pay, so the day's mark always comes before the coins.
 * The video path leaves through the SDK bridge and returns as a message to ShowVedioCB.
 */
#include "screens/sign_in_ui.h"

#include "data/data_system.h"
#include "data/data_tables.h"
#include "engine/core/node.h"
#include "engine/ui/image.h"
#include "framework/cc_config.h"
#include "framework/cc_log.h"
#include "framework/msg_system.h"
#include "framework/unix_utility.h"
#include "presentation/gui_system.h"
#include "screens/exchange_ok_ui.h"
#include "screens/menu_support.h"
#include "sdk/sdk_bridger.h"

// DayOfWeek counts from Sunday = 0, and adding 6 modulo 7 moves the start to Monday: Wednesday
// gives (3 + 6) % 7 = 2, Sunday gives 6.
int SignInUI::Today() {
    return (UnixUtility::Now().DayOfWeek() + 6) % 7;
}

void SignInUI::OnFirstUse() {
    menu::ReportGui(CCConfig::EventName::OPEN_GUI, "SignInUI");
    user_ = &DataSystem::GetUser();
    day_ = Today();
    if (eng::Node* content = node()->Find("Content"))
        content_ = content->handle();
    else
        CCLog::E("SignInUI: no node Content");
    InitButtonEvents();
    Listen(true);
    // Must follow the lookup of "Content" above, because the cells are reached through content_.
    LoadSignInInfo();
}

void SignInUI::OnReuse() {
    user_ = &DataSystem::GetUser();
    Listen(true);
}

void SignInUI::InitButtonEvents() {
    if (eng::Node* n = node()->Find("Close")) AddClickEvent(n, Callback::Of<&SignInUI::Close>(this));
    if (eng::Node* n = node()->Find("Sign")) AddClickEvent(n, Callback::Of<&SignInUI::SignIn>(this));
    if (eng::Node* n = node()->Find("Video")) AddClickEvent(n, Callback::Of<&SignInUI::ShowVideo>(this));
}

// Does nothing when the state already matches, so the callback is neither added twice nor removed
// twice.
void SignInUI::Listen(bool on) {
    if (on == listening_) return;
    listening_ = on;
    auto cb = Callback::Of<&SignInUI::ShowVedioCB>(this);
    if (on)
        MsgSystem::Add(AdsType::ADS_VIDEO, cb);
    else
        MsgSystem::Remove(AdsType::ADS_VIDEO, cb);
}

// Cells count from 0 and table rows from 1: cell 0 shows the reward of "day1". Missing cells are
// skipped.
void SignInUI::LoadSignInInfo() {
    eng::Node* content = content_.get();
    for (int i = 0; i < Days; ++i) {
        eng::Node* cell = content ? content->GetChild(static_cast<size_t>(i)) : nullptr;
        if (!cell) continue;
        const int reward = DataRecord("signInInfo", "day" + std::to_string(i + 1)).GetInt("reward");
        menu::SetText(cell->Find("Coin"), std::to_string(reward));
    }
}

void SignInUI::UpdateData(const Args& /*args*/) {
    PopulateList();
}

void SignInUI::PopulateList() {
    if (!user_) return;
    for (int d = 0; d < Days; ++d) UpdateItem(d, user_->HasSignInDay(d));
}

// The tick follows isSigned, but the background depends only on whether d is today, so a signed
// day keeps its own background.
eng::Node* SignInUI::UpdateItem(int d, bool isSigned) {
    if (d < 0 || d >= Days) return nullptr;
    eng::Node* content = content_.get();
    eng::Node* cell = content ? content->GetChild(static_cast<size_t>(d)) : nullptr;
    if (!cell) return nullptr;
    menu::SetActive(cell->Find("Tag"), isSigned);
    if (eng::Image* back = menu::ImageOf(cell)) back->SetSprite(d == day_ ? TodayBack : OtherBack);
    return cell;
}

void SignInUI::SignIn(const Args& /*args*/) {
    if (!user_) return;
    // SignIn both tests and marks the day; false means it was signed already, and nothing is paid.
    if (!user_->SignIn(day_)) {
        ShowTip();
        return;
    }
    GetReward(1);
    UpdateItem(day_, true);
}

void SignInUI::ShowVideo(const Args& /*args*/) {
    if (!user_) return;
    // Asked before the video starts, so that a player does not watch one for a day already signed.
    // ShowVedioCB checks again, since the day may be signed while the video runs.
    if (user_->HasSignInDay(day_)) {
        ShowTip();
        return;
    }
    if (SdkBridger* bridge = menu::Bridge()) bridge->ShowVideo(CCConfig::VideoTag::SIGN_IN);
}

void SignInUI::ShowVedioCB(const Args& args) {
    if (!ArgBool(args, 1)) {
        GuiSystem::AddTips("SignIn Fail");
        return;
    }
    if (!user_) return;
    // Only a day that this answer signs in is paid: a second video answer (or one arriving
    // after "Sign" was pressed) must not pay the day's reward again.
    if (!user_->SignIn(day_)) {
        CCLog::W("SignInUI: today is signed in already; the video pays nothing more");
        UpdateItem(day_, true);
        return;
    }
    UpdateItem(day_, true);
    GetReward(2);
}

void SignInUI::ShowTip() {
    GuiSystem::AddTips("Already Sign In");
}

// Pays mul times today's reward as a negative cost: with a reward of 100 and mul 2, total is 200
// and Cost receives -200. Callers must have signed the day in first, so the save at the end stores
// the mark and the coins together.
void SignInUI::GetReward(int mul) {
    if (!user_) return;
    const int reward = DataRecord("signInInfo", "day" + std::to_string(day_ + 1)).GetInt("reward");
    const int total = mul * reward;
    GuiSystem::Add("ExchangeOkUI", Callback::Of<&ExchangeOkUI::LoadReward>(), {total, std::string("coin")});
    user_->Cost(CostType::coin, -total);
    DataSystem::SaveUser();
}

// The interstitial belongs to Close, while the report and the unsubscribing are done in OnClose.
void SignInUI::Close(const Args& args) {
    if (user_) menu::ShowPacedInter(*user_);
    CCGui::Close(args);
}

void SignInUI::OnClose(const Args& args) {
    menu::ReportGui(CCConfig::EventName::CLOSE_GUI, "SignInUI");
    Listen(false);
    CCGui::OnClose(args);
}
