#pragma once
// CCUser: the player's record. Its info map is the persisted map that DataSystem saves as the
// preferences value "curUser"; everything that must survive a restart lives there as a keyed
// value ("coin", "gold", "bomb", "level12score", "signDate3", ...). A missing key reads 0.
//
// On top of the plain values it keeps three rules:
// - spending: Cost(CostType::coin, 120) takes 120 coins if there are enough; a negative amount
//   pays a reward. Cost does not save; its callers call DataSystem::SaveUser.
// - the weekly sign-in: seven day flags "signDate0" (Monday) ... "signDate6" (Sunday), cleared
//   when a new week (Sunday to Saturday) has begun since "refreshDateOfSign"; one sign-in a local
//   day at most ("lastSignIn"), whatever the flags say.
// Clock values ("refreshDateOfSign", "lastHealTime", "interInternalTime", "lastSignIn") are
// 64-bit Unix seconds (GetStamp / SetStamp), so they go on past 2038.
// - life regeneration: Heal / AutoHeal with a one-shot timer in the "Common" group. Nothing in
//   the game starts it yet.
#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/handle.h"
#include "framework/callback.h"
#include "framework/cc_object.h"
#include "framework/enum_traits.h"

/// The two currencies; a value's name is its key in the record ("coin", "gold").
enum class CostType : int { coin = 0, gold = 1 };
/// Life counters; a value's name is its key in the record ("hp").
enum class LifeType : int { hp = 0, mp = 1, ph = 2 };

template <>
struct EnumTraits<CostType> {
    static constexpr EnumEntry<CostType> entries[] = {FIZZ_ENUM_ENTRY(CostType, coin),
                                                      FIZZ_ENUM_ENTRY(CostType, gold)};
};
template <>
struct EnumTraits<LifeType> {
    static constexpr EnumEntry<LifeType> entries[] = {
        FIZZ_ENUM_ENTRY(LifeType, hp), FIZZ_ENUM_ENTRY(LifeType, mp), FIZZ_ENUM_ENTRY(LifeType, ph)};
};

class CCUser : public CCDynamicObject {
  public:
    /// Days of the sign-in week: 0 is Monday, 6 Sunday.
    static constexpr int SignInDays = 7;

    /// `data` is the persisted map, held (not copied).
    explicit CCUser(std::shared_ptr<CCMap> data);
    ~CCUser() override;

    /// The weekly sign-in check: a new week clears the day flags (and saves).
    void OnFirstUse() override;

    // --- currencies ---
    /// Takes `costNum` of the currency; false (and nothing changes) when the balance would go
    /// below 0. A negative amount is a gain. Dispatches UPDATE_COIN / UPDATE_GOLD on a change.
    bool Cost(CostType costType, int costNum);

    /// A clock value of the record, in Unix seconds.
    int64_t GetStamp(std::string_view key) const;
    int64_t SetStamp(std::string_view key, int64_t unixSeconds);

    // --- weekly sign-in ---
    /// "signDate0" ... "signDate6" in order (1 = signed in that day).
    std::array<int, SignInDays> GetSignInfo() const;
    /// Whether day `day` (0 Monday ... 6 Sunday) is signed; false for a day outside the week.
    bool HasSignInDay(int day) const;
    /// Signs day `day` in and saves. False, with a log line, for a day outside 0..6, one already
    /// signed, or when a sign-in was made today already ("lastSignIn" is today, or later than now
    /// as a clock set back leaves it): the sign-in pays at most once a day.
    bool SignIn(int day);
    /// True when the week was never set up or a new week (Sunday to Saturday, device time) has
    /// begun since the last reset.
    bool NeedRefreshSignInData() const;
    /// Clears the seven day flags, stamps "refreshDateOfSign" with now and saves.
    void RefreshSignInData();
    void InitWeekData() { RefreshSignInData(); }

    // --- life regeneration ---
    /// Adds `healNum` to the life counter, kept within 0..maxNum; keeps the regeneration timer
    /// running while below maxNum. Nothing when healNum is 0 or maxNum <= 0.
    void Heal(LifeType lifeType, int healNum, int maxNum);
    /// The timer's step: Heal(hp, CCConfig::AutoHealNum, CCConfig::MaxHp).
    void AutoHeal(const Args& args);
    /// Arms the one-shot "Common" timer that calls AutoHeal after CCConfig::AutoHealInternalTime
    /// ticks. A timer already armed is replaced, so there is never more than one.
    void StartAutoHeal();
    /// Disarms that timer (found again by its callback).
    void StopAutoHeal();
    /// "lastHealTime"; set to now first when it is 0.
    int64_t GetLastHealTime();
    /// Catches up on the time spent away: one heal step per full interval since "lastHealTime"
    /// (which moves forward by those intervals), then keeps regenerating while below the maximum.
    void InitHp();

    /// The timer callback (equal for every call on the same record).
    Callback AutoHealCallback();

  private:
    eng::Lifetime life_;
};
