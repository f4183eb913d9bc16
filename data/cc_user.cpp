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
DateTime LocalDateOf(int stamp) {
    std::time_t tt = static_cast<std::time_t>(stamp);
    std::tm local{};
    localtime_r(&tt, &local);
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour,        local.tm_min,     local.tm_sec};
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

bool CCUser::SignIn(int day) {
    if (day < 0 || day >= SignInDays) {
        CCLog::E("签到参数有误");
        return false;
    }
    if (GetInfo(SignKey(day)) == 1) {
        CCLog::I("重复，已经签到了:" + std::to_string(day + 1));
        return false;
    }
    SetInfo<int>(SignKey(day), 1);
    DataSystem::SaveUser();
    return true;
}

bool CCUser::NeedRefreshSignInData() const {
    const int last = GetInfo("refreshDateOfSign");
    if (last == 0) return true;
    return !UnixUtility::IsSameWeek(LocalDateOf(last), UnixUtility::Now());
}

void CCUser::RefreshSignInData() {
    for (int d = 0; d < SignInDays; ++d) SetInfo<int>(SignKey(d), 0);
    SetInfo<int>("refreshDateOfSign", UnixUtility::GetCurrentStamp());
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

int CCUser::GetLastHealTime() {
    int last = GetInfo("lastHealTime");
    if (last == 0) last = SetInfo<int>("lastHealTime", UnixUtility::GetCurrentStamp());
    return last;
}

void CCUser::InitHp() {
    const int now = UnixUtility::GetCurrentStamp();
    int last = GetLastHealTime();
    if (last > now) last = SetInfo<int>("lastHealTime", now);  // the clock went back
    const int interval = HealIntervalSeconds();
    const int steps = (now - last) / interval;
    if (steps > 0) {
        SetInfo<int>("lastHealTime", last + steps * interval);
        const int64_t heal = int64_t(steps) * CCConfig::AutoHealNum;
        Heal(LifeType::hp, static_cast<int>(std::min<int64_t>(heal, INT32_MAX)), CCConfig::MaxHp);
    }
    if (GetInfo(CSExtensions::EnumToString(LifeType::hp)) < CCConfig::MaxHp) StartAutoHeal();
}
