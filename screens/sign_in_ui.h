#pragma once
// SignInUI: the weekly sign-in calendar. Seven day cells ("Content" children 0 ... 6, Monday to
// Sunday), each with its coin reward ("signInInfo" day1 ... day7) and a tick ("Tag") for the days
// signed this week; today's cell has the bright background. "Sign" signs today in for its reward,
// "Video" for twice the reward after a rewarded video; either works once a day ("Already Sign
// In"). The reward shows in the ExchangeOkUI popup. Today is fixed when the screen is first used:
// (local weekday, Sunday = 0, + 6) mod 7, so 0 is Monday.
//
// Listens to "ADS_VIDEO" while open. Closing shows the paced interstitial.
#include <string>

#include "engine/core/handle.h"
#include "framework/callback.h"
#include "presentation/cc_gui.h"

namespace eng {
class Node;
}
class CCUser;

class SignInUI : public CCGui {
  public:
    static constexpr int Days = 7;
    static constexpr const char* TodayBack = "Atlas/ui/signIn/date_back";
    static constexpr const char* OtherBack = "Atlas/ui/signIn/outdate_back";

    void OnFirstUse() override;
    void OnReuse() override;
    void Close(const Args& args) override;
    void OnClose(const Args& args) override;

    void SignIn(const Args& args);
    void ShowVideo(const Args& args);
    /// "ADS_VIDEO" [tag, success].
    void ShowVedioCB(const Args& args);

    /// Today's day number, Monday = 0 ... Sunday = 6, from the device's local date.
    static int Today();
    int day() const { return day_; }

  protected:
    void UpdateData(const Args& args) override;

  private:
    void Listen(bool on);
    void LoadSignInInfo();
    void InitButtonEvents();
    void PopulateList();
    /// Shows cell `d` signed or not, with today's background or the other; the cell, or null for a
    /// day outside the week.
    eng::Node* UpdateItem(int d, bool isSigned);
    void ShowTip();
    void GetReward(int mul);

    CCUser* user_ = nullptr;
    int day_ = 0;
    eng::Handle<eng::Node> content_;
    bool listening_ = false;
};
