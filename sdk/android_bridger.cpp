/*
 * Turns the overridden requests into static calls on one Java support class, through two private
 * helpers: one for calls without a result, one for yes/no queries. A request hands back no
 * outcome; that arrives as a named message, which the base class's OnMessage routes to the
 * matching callback and from there onto the message bus.
 */
#include "sdk/android_bridger.h"

#include "framework/cc_log.h"

AndroidBridger::AndroidBridger() = default;

// Without a bridge the request is logged and dropped. No callback follows, so unlike with the base
// bridge, a listener waiting for ADS_VIDEO or PRODUCT_IGNORE hears nothing.
void AndroidBridger::Call(const std::string& method, const std::vector<eng::JavaArg>& args) {
    eng::JavaBridge* java = eng::JavaBridge::Current();
    if (!java) {
        CCLog::E("AndroidBridger: no Java bridge for " + eng::JavaBridge::Describe(appSupport, method, args));
        return;
    }
    java->CallStatic(appSupport, method, args);
}

// A missing bridge reads as false, so the readiness queries then report that no ad can be shown.
bool AndroidBridger::CallBool(const std::string& method) {
    eng::JavaBridge* java = eng::JavaBridge::Current();
    if (!java) {
        CCLog::E("AndroidBridger: no Java bridge for " + eng::JavaBridge::Describe(appSupport, method, {}));
        return false;
    }
    return java->CallStaticBool(appSupport, method, {});
}

void AndroidBridger::PostDesignEvent(const std::string& eventType, const std::string& eventName,
                                     const std::string& eventData) {
    CCLog::I("发送打点事件");
    Call("postDesignEvent", {eventType, eventName, eventData});
}

void AndroidBridger::Exchange(const std::string& productId) {
    Call("exchange", {productId});
}

void AndroidBridger::LoadVideoCB(const std::string& /*isSuccess*/) {
    CCLog::I("视频加载成功");
}

void AndroidBridger::ShowVideo(const std::string& adsTag) {
    CCLog::I("开始播放视频");
    Call("showVideo", {adsTag});
}

void AndroidBridger::LoadInterCB(const std::string& /*isSuccess*/) {
    CCLog::I("插屏加载成功");
}

void AndroidBridger::ShowInter(const std::string& adsTag) {
    CCLog::I("开始播放插屏");
    Call("showInter", {adsTag});
}

bool AndroidBridger::IsVideoReady() {
    return CallBool("hasAvailableVideo");
}

bool AndroidBridger::IsInterReady() {
    return CallBool("hasAvailableInter");
}

// SdkBridger::Share ends up here too: its screenshot routine calls StartShare virtually, one
// second after the capture.
void AndroidBridger::StartShare(const Args& args) {
    Call("share", {ArgString(args, 0), ArgString(args, 1), std::string(SHARE_URL), ArgString(args, 3),
                   ArgString(args, 4)});
}

void AndroidBridger::ShowToast(const std::string& title, const std::string& content) {
    Call("showToast", {title, content});
}

void AndroidBridger::ShowWaiting(const std::string& title, const std::string& content) {
    Call("showWaiting", {title, content});
}

void AndroidBridger::HideWaiting() {
    Call("hideWaiting");
}

void AndroidBridger::Vibrate(int vibrateTime) {
    Call("vibrateStart", {int32_t(vibrateTime)});
}

void AndroidBridger::VibrateCancel() {
    Call("vibrateCancel");
}

// With no bridge this does nothing and, unlike the requests, logs nothing.
void AndroidBridger::AttachCurrentThread() {
    if (auto* java = eng::JavaBridge::Current()) java->AttachCurrentThread();
}

void AndroidBridger::DetachCurrentThread() {
    if (auto* java = eng::JavaBridge::Current()) java->DetachCurrentThread();
}
