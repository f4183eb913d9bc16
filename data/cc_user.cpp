#include "data/cc_user.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "data/data_system.h"
#include "framework/cc_config.h"
#include "framework/cc_log.h"
#include "framework/cs_extensions.h"
#include "framework/msg_system.h"
#include "framework/timer_system.h"
#include "framework/unix_utility.h"

namespace {

std::string SignKey(int day) {
    return "signDate" + std::to_string(day);
}

// The device's local date and time of a Unix stamp: the stamp of the last reset is compared with
// now in the same clock, so a reset late on a Saturday or early on a Sunday is not taken for
// another week at the next launch.
DateTime LocalDateOf(int64_t stamp) {
    return UnixUtility::LocalDate(stamp);
}

// Seconds of one regeneration interval (the interval counts timer ticks).
int HealIntervalSeconds() {
    return static_cast<int>(std::lround(CCConfig::AutoHealInternalTime * TimerSystem::DelayTimeOfMainLoop));
}

}  // namespace

CCUser::CCUser(std::shared_ptr<CCMap> data) : CCDynamicObject(std::move(data)) {}

// A timer still armed when the record goes does nothing: its callback watches life_.
CCUser::~CCUser() = default;

void CCUser::OnFirstUse() {
    // A sign-in dated after now (the clock was set back): today counts as signed, tomorrow is free.
    if (const int64_t now = UnixUtility::GetCurrentStamp(); GetStamp("lastSignIn") > now)
        SetStamp("lastSignIn", now);
    if (NeedRefreshSignInData()) RefreshSignInData();
}

bool CCUser::Cost(CostType costType, int costNum) {
    const std::string key = CSExtensions::EnumToString(costType);
    const int have = GetInfo(key);
    const int64_t left = int64_t(have) - int64_t(costNum);
    if (left < 0) return false;
    // A reward that would overflow the balance is kept at the largest balance.
    SetInfo<int>(key, static_cast<int>(std::min<int64_t>(left, INT32_MAX)));
    MsgSystem::Dispatch(costType == CostType::coin ? CCConfig::MsgKey::UPDATE_COIN
                                                   : CCConfig::MsgKey::UPDATE_GOLD);
    return true;
}

std::array<int, CCUser::SignInDays> CCUser::GetSignInfo() const {
    std::array<int, SignInDays> days{};
    for (int d = 0; d < SignInDays; ++d) days[d] = GetInfo(SignKey(d));
    return days;
}

bool CCUser::HasSignInDay(int day) const {
    if (day < 0 || day >= SignInDays) return false;
    return GetSignInfo()[day] == 1;
}

int64_t CCUser::GetStamp(std::string_view key) const {
    return Info().GetInt64(key);
}

int64_t CCUser::SetStamp(std::string_view key, int64_t unixSeconds) {
    return SetInfo<int64_t>(key, unixSeconds);
}

bool CCUser::SignIn(int day) {
    if (day < 0 || day >= SignInDays) {
        CCLog::E("签到参数有误");
        return false;
    }
    if (GetInfo(SignKey(day)) == 1) {
        CCLog::I("重复，已经签到了:" + std::to_string(day + 1));
        return false;
    }
    const int64_t now = UnixUtility::GetCurrentStamp(), last = GetStamp("lastSignIn");
    if (last > 0 && (last > now || LocalDateOf(last).Date() == LocalDateOf(now).Date())) {
        CCLog::I("CCUser: signed in today already; day " + std::to_string(day + 1) + " is not signed");
        return false;
    }
    SetInfo<int>(SignKey(day), 1);
    SetStamp("lastSignIn", now);
    DataSystem::SaveUser();
    return true;
}

bool CCUser::NeedRefreshSignInData() const {
    const int64_t last = GetStamp("refreshDateOfSign");
    if (last == 0) return true;
    return !UnixUtility::IsSameWeek(LocalDateOf(last), UnixUtility::Now());
}

void CCUser::RefreshSignInData() {
    for (int d = 0; d < SignInDays; ++d) SetInfo<int>(SignKey(d), 0);
    SetStamp("refreshDateOfSign", UnixUtility::GetCurrentStamp());
    DataSystem::SaveUser();
}

void CCUser::Heal(LifeType lifeType, int healNum, int maxNum) {
    if (healNum == 0 || maxNum <= 0) return;
    const std::string key = CSExtensions::EnumToString(lifeType);
    const int64_t sum = int64_t(GetInfo(key)) + healNum;
    const int value = static_cast<int>(std::clamp<int64_t>(sum, 0, maxNum));
    SetInfo<int>(key, value);
    if (value < maxNum) {
        StartAutoHeal();
    } else {
        StopAutoHeal();
    }
}

void CCUser::AutoHeal(const Args& /*args*/) {
    Heal(LifeType::hp, CCConfig::AutoHealNum, CCConfig::MaxHp);
}

Callback CCUser::AutoHealCallback() {
    return Callback::Of<&CCUser::AutoHeal>(this, life_.Watch());
}

void CCUser::StartAutoHeal() {
    StopAutoHeal();
    TimerSystem::Add(TimerType::COMMON, LoopType::ONCE, static_cast<float>(CCConfig::AutoHealInternalTime),
                     AutoHealCallback());
}

void CCUser::StopAutoHeal() {
    TimerSystem::Remove(TimerType::COMMON, AutoHealCallback());
}

int64_t CCUser::GetLastHealTime() {
    int64_t last = GetStamp("lastHealTime");
    if (last == 0) last = SetStamp("lastHealTime", UnixUtility::GetCurrentStamp());
    return last;
}

void CCUser::InitHp() {
    const int64_t now = UnixUtility::GetCurrentStamp();
    int64_t last = GetLastHealTime();
    if (last > now) last = SetStamp("lastHealTime", now);  // the clock went back
    const int64_t interval = HealIntervalSeconds();
    const int64_t steps = (now - last) / interval;
    if (steps > 0) {
        SetStamp("lastHealTime", last + steps * interval);
        const int64_t heal = int64_t(steps) * CCConfig::AutoHealNum;
        Heal(LifeType::hp, static_cast<int>(std::min<int64_t>(heal, INT32_MAX)), CCConfig::MaxHp);
    }
    if (GetInfo(CSExtensions::EnumToString(LifeType::hp)) < CCConfig::MaxHp) StartAutoHeal();
}
