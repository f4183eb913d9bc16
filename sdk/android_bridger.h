#pragma once
// AndroidBridger: the SDK bridge on Android. Requests become static calls on the Android support
// class "com.qirv.sdkBridger.AppSupport" through the engine's Java bridge; the support class
// answers by sending the named callback to the node "SdkBridger" (see SdkBridger).
//
//   ShowVideo("SIGN_IN")  →  AppSupport.showVideo("SIGN_IN")  ...  "ShowVideoCB" {"tag":...}
//
// The answers, Share, Ladder and the app notices are the base bridge's.
#include <string>
#include <vector>

#include "engine/platform/java_bridge.h"
#include "sdk/sdk_bridger.h"

class AndroidBridger : public SdkBridger {
  public:
    /// The Java class every request goes to.
    static constexpr const char* kAppSupportClass = "com.qirv.sdkBridger.AppSupport";

    /// Calls go through eng::JavaBridge::Current() at the time of the call.
    AndroidBridger();

    using SdkBridger::PostDesignEvent;
    using SdkBridger::ShowInter;
    using SdkBridger::ShowVideo;

    void PostDesignEvent(const std::string& eventType, const std::string& eventName,
                         const std::string& eventData) override;
    void Exchange(const std::string& productId) override;
    void LoadVideoCB(const std::string& isSuccess) override;
    void ShowVideo(const std::string& adsTag) override;
    void LoadInterCB(const std::string& isSuccess) override;
    void ShowInter(const std::string& adsTag) override;
    bool IsVideoReady() override;
    bool IsInterReady() override;
    /// "share" with [title, text, SHARE_URL, image path, image type] taken from args
    /// [title, text, (any), path, type]: the store page is always this build's.
    void StartShare(const Args& args) override;
    void ShowToast(const std::string& title, const std::string& content) override;
    void ShowWaiting(const std::string& title, const std::string& content) override;
    void HideWaiting() override;
    void Vibrate(int vibrateTime) override;
    void VibrateCancel() override;

    /// Attach / detach the calling thread to the Java runtime (for calls from other threads; the
    /// game makes every call on the main thread).
    void AttachCurrentThread();
    void DetachCurrentThread();

    /// The support class this bridge calls.
    const std::string appSupport = kAppSupportClass;

  private:
    void Call(const std::string& method, const std::vector<eng::JavaArg>& args = {});
    bool CallBool(const std::string& method);
};
