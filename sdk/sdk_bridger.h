#pragma once
// SdkBridger: the one gate between the game and the platform's services (rewarded videos,
// interstitials, gold purchases, sharing, analytics events, toasts, a waiting indicator and
// vibration). The game calls the bridge; results come back as bus messages keyed by the names of
// AdsType, ProductType and ShareType, so screens subscribe instead of holding callbacks:
//
//   MsgSystem::Add(AdsType::ADS_VIDEO, Callback::Of<&SignInUI::OnVideo>(this));  // [tag, success]
//   SdkBridger::GetInstance()->ShowVideo(CCConfig::VideoTag::SIGN_IN);
//
// The bridge is a component on the persistent node "SdkBridger". The platform answers by sending
// that node a named message with one text argument ("ShowVideoCB", {"tag":...,"isSuccess":"true"});
// OnMessage hands it to the callback of that name.
//
// This class is the bridge for a platform without the native SDK (the desktop build): it logs a
// line and answers at once with success (videos, interstitials, purchases and shares succeed
// before the request returns), while the readiness queries say false. AndroidBridger forwards
// the requests to the Android support class through the engine's Java bridge. Init installs
// AndroidBridger when a Java bridge is available and this base bridge otherwise.
#include <array>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "framework/callback.h"
#include "framework/cc_config.h"
#include "framework/cs_extensions.h"
#include "framework/enum_traits.h"

#ifndef FIZZ_STORE_URL
#define FIZZ_STORE_URL ""  // set by the build (CMake cache entry FIZZ_STORE_URL)
#endif

enum class AdsType : int { ADS_VIDEO = 0, ADS_INTER = 1, ADS_BANNER = 2 };
enum class ProductType : int {
    PRODUCT_IGNORE = 0,
    PRODUCT_SUBSCRIBE = 1,
    PRODUCT_GIFTPACK = 2,
    PRODUCT_RESTORE = 3
};
enum class ShareType : int { SHARE_COMMON = 0, SHARE_REWARD = 1 };

template <>
struct EnumTraits<AdsType> {
    static constexpr EnumEntry<AdsType> entries[] = {FIZZ_ENUM_ENTRY(AdsType, ADS_VIDEO),
                                                     FIZZ_ENUM_ENTRY(AdsType, ADS_INTER),
                                                     FIZZ_ENUM_ENTRY(AdsType, ADS_BANNER)};
};
template <>
struct EnumTraits<ProductType> {
    static constexpr EnumEntry<ProductType> entries[] = {
        FIZZ_ENUM_ENTRY(ProductType, PRODUCT_IGNORE), FIZZ_ENUM_ENTRY(ProductType, PRODUCT_SUBSCRIBE),
        FIZZ_ENUM_ENTRY(ProductType, PRODUCT_GIFTPACK), FIZZ_ENUM_ENTRY(ProductType, PRODUCT_RESTORE)};
};
template <>
struct EnumTraits<ShareType> {
    static constexpr EnumEntry<ShareType> entries[] = {FIZZ_ENUM_ENTRY(ShareType, SHARE_COMMON),
                                                       FIZZ_ENUM_ENTRY(ShareType, SHARE_REWARD)};
};

class SdkBridger : public eng::Component {
  public:
    /// The app's store page, sent with every share (a build setting).
    static constexpr std::string_view SHARE_URL = FIZZ_STORE_URL;
    /// The file name of the share screenshot in the data folder.
    static constexpr std::string_view SCREENSHOT_NAME = "ScreensShot.png";

    /// Purchase product ids of the six gold packs.
    std::array<std::string, 6> ingotIds = {"INGOT0001", "INGOT0002", "INGOT0003",
                                           "INGOT0004", "INGOT0005", "INGOT0006"};

    /// Creates the persistent node "SdkBridger" with the bridge for this platform and keeps it as
    /// the instance: AndroidBridger when eng::JavaBridge::Current() is available, else this base
    /// bridge. A second call gives the existing instance.
    static SdkBridger* Init();
    /// The installed bridge; null before Init (or once its node is gone).
    static SdkBridger* GetInstance();

    // --- requests (virtual: AndroidBridger forwards most of them) ---
    /// Posts an analytics event.
    virtual void PostDesignEvent(const std::string& eventType, const std::string& eventName,
                                 const std::string& eventData);
    /// Buys product `productId`; answered by ExchangeCB. Without a native store the answer is a
    /// success at once, with a transaction id of its own (NewTransactionId).
    virtual void Exchange(const std::string& productId);
    /// The platform reports whether a video has loaded ("true"/"false"); log only.
    virtual void LoadVideoCB(const std::string& isSuccess);
    /// Shows a rewarded video; answered by ShowVideoCB.
    virtual void ShowVideo(const std::string& adsTag);
    virtual void ShowVideoCB(const std::string& jsonParams);
    /// The platform reports whether an interstitial has loaded; log only.
    virtual void LoadInterCB(const std::string& isSuccess);
    /// Shows an interstitial; answered by ShowInterCB.
    virtual void ShowInter(const std::string& adsTag);
    virtual void ShowInterCB(const std::string& jsonParams);
    /// Whether a rewarded video / an interstitial can be shown now.
    virtual bool IsVideoReady();
    virtual bool IsInterReady();
    /// args = [title, text, store page address, image path, image type]; answered by ShareCB.
    virtual void StartShare(const Args& args);
    virtual void ShareCB(const std::string& jsonParams);
    /// Opens the leaderboard `tag`; answered by LadderCB.
    virtual void Ladder(const std::string& tag);
    virtual void LadderCB(const std::string& jsonParams);
    virtual void ShowToast(const std::string& title, const std::string& content);
    virtual void ShowWaiting(const std::string& title, const std::string& content);
    virtual void HideWaiting();
    /// Vibrates for `vibrateTime` (milliseconds, as the platform takes it).
    virtual void Vibrate(int vibrateTime);
    virtual void VibrateCancel();

    // --- the same requests with the game's enum keys ---
    void PostDesignEvent(CCConfig::EventType eventType, CCConfig::EventName eventName,
                         const std::string& eventData) {
        PostDesignEvent(CSExtensions::EnumToString(eventType), CSExtensions::EnumToString(eventName),
                        eventData);
    }
    void ShowVideo(CCConfig::VideoTag tag) { ShowVideo(CSExtensions::EnumToString(tag)); }
    void ShowInter(CCConfig::InterTag tag) { ShowInter(CSExtensions::EnumToString(tag)); }

    // --- answers (not virtual) ---
    /// ExchangeData JSON → "PRODUCT_IGNORE" [productID, purchaseDate (int), success,
    /// transactionID (text, "" when the store sent none)].
    void ExchangeCB(const std::string& jsonParams);
    /// Product ids joined by "," → one RestoreExchangeCB per id, dated now.
    void RestoreAllExchangeCB(const std::string& exchangeIds);
    /// ExchangeData JSON → "PRODUCT_RESTORE" [productID, purchaseDate (int), true, transactionID].
    void RestoreExchangeCB(const std::string& jsonParams);

    /// Shares `title` and `text` with a screenshot of the game and the store page address.
    /// `url` is the store page unless a screen sends its own (the success screen's replay link).
    void Share(const std::string& title, const std::string& text,
               const std::string& url = std::string(SHARE_URL));
    /// The stepped share: capture the screen, wait 1 s, call `callback` with [title, text,
    /// url, screenshot path, "image/png"], then wait until the app has the focus again.
    eng::Routine ShareWithScreenShot(Callback callback, std::string title, std::string text,
                                     std::string url = std::string(SHARE_URL));
    /// The screenshot file: the data folder + "/ScreensShot.png".
    static std::string ScreenshotPath();
    /// A transaction id no other purchase has: "desktop-" + 64 random bits + a counter.
    static std::string NewTransactionId();

    // --- engine hooks ---
    /// "GAME_PAUSE" / "GAME_RESUME" while the game is running (CCGame::IsRunning).
    void OnApplicationPause(bool paused) override;
    /// Tracks whether the app has the input focus (the share waits for it).
    void OnApplicationFocus(bool focused) override;
    /// The platform's answers: the method names the callback, `arg` is its one text argument.
    void OnMessage(const std::string& method, const std::string& arg) override;
    void OnDestroy() override;

    bool hasFocus() const { return hasFocus_; }

  protected:
    /// Unix seconds now, in decimal.
    static std::string NowText();

  private:
    bool hasFocus_ = true;  // a desktop window starts focused; platforms report changes
};
