#include "sdk/sdk_bridger.h"

#include <charconv>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/prefs.h"
#include "engine/platform/java_bridge.h"
#include "engine/platform/web.h"
#include "framework/cc_game.h"
#include "framework/cc_log.h"
#include "framework/msg_system.h"
#include "framework/unix_utility.h"
#include "sdk/android_bridger.h"
#include "sdk/json_data.h"

namespace {

struct BridgerSlot {
    eng::Handle<SdkBridger> instance;
};
eng::Handle<SdkBridger>& Instance() {
    return eng::RunState<BridgerSlot>().instance;
}

/// A decimal 32-bit integer filling the whole text (an optional leading '-'); none otherwise.
std::optional<int32_t> ParseStamp(const std::string& text) {
    int32_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (text.empty() || ec != std::errc() || ptr != last) return std::nullopt;
    return value;
}

/// Reads an ExchangeData answer into [productID, purchaseDate, success]; logs and gives none when
/// the text or its date cannot be read.
std::optional<Args> ReadExchange(const char* callback, const std::string& jsonParams) {
    std::string error;
    auto data = ReadJsonData<ExchangeData>(jsonParams, &error);
    if (!data) {
        CCLog::E(std::string(callback) + ": unreadable answer (" + error + "): " + jsonParams);
        return std::nullopt;
    }
    auto date = ParseStamp(data->purchaseDate);
    if (!date) {
        CCLog::E(std::string(callback) + ": purchaseDate \"" + data->purchaseDate +
                 "\" is not a 32-bit decimal number: " + jsonParams);
        return std::nullopt;
    }
    return Args{data->productID, int(*date), data->isSuccess == "true", data->transactionID};
}

/// Reads a VideoData answer into [tag, success]; logs and gives none when it cannot be read.
std::optional<Args> ReadVideo(const char* callback, const std::string& jsonParams) {
    std::string error;
    auto data = ReadJsonData<VideoData>(jsonParams, &error);
    if (!data) {
        CCLog::E(std::string(callback) + ": unreadable answer (" + error + "): " + jsonParams);
        return std::nullopt;
    }
    return Args{data->tag, data->isSuccess == "true"};
}

std::string Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

// --- set-up --------------------------------------------------------------------------------------

SdkBridger* SdkBridger::Init() {
    if (SdkBridger* existing = Instance().get()) return existing;
    CCLog::I("SdkBridger Awake");
    eng::Node* node = eng::Node::Create("SdkBridger");
    node->DontDestroyOnLoad();
    // With a Java runtime (Android) the requests go to the support class; without one (this
    // desktop build) the base bridge answers them itself.
    eng::JavaBridge* java = eng::JavaBridge::Current();
    SdkBridger* bridger = nullptr;
    if (java && java->Available()) {
        bridger = node->AddComponent<AndroidBridger>();
    } else {
        bridger = node->AddComponent<SdkBridger>();
    }
    Instance() = eng::Handle<SdkBridger>(bridger, bridger->handle().life());
    return bridger;
}

SdkBridger* SdkBridger::GetInstance() {
    return Instance().get();
}

void SdkBridger::OnDestroy() {
    if (Instance().raw() == this) Instance() = nullptr;
}

std::string SdkBridger::NewTransactionId() {
    // Random bits seeded apart from the game's seeded generator (a run with --seed must not repeat
    // the ids of an earlier run), plus a counter so two purchases in one run never share one.
    static std::mt19937_64 bits(
        std::random_device{}() ^
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    static uint64_t counter = 0;
    char id[64];
    std::snprintf(id, sizeof id, "desktop-%016llx-%llu", static_cast<unsigned long long>(bits()),
                  static_cast<unsigned long long>(++counter));
    return id;
}

std::string SdkBridger::NowText() {
    return std::to_string(UnixUtility::GetCurrentStamp());
}

// --- base requests: no native SDK, answer at once -----------------------------------------------

void SdkBridger::PostDesignEvent(const std::string& eventType, const std::string& eventName,
                                 const std::string& eventData) {
    CCLog::I("发送打点事件：" + eventType + eventName + eventData);
}

void SdkBridger::Exchange(const std::string& productId) {
    CCLog::I("此平台不支持交易，直接返回成功");
    ExchangeCB(CSExtensions::ToJsonData({{"productID", productId},
                                         {"purchaseDate", NowText()},
                                         {"isSuccess", std::string("true")},
                                         {"transactionID", NewTransactionId()}}));
}

void SdkBridger::LoadVideoCB(const std::string& /*isSuccess*/) {
    CCLog::I("此平台不支持视频，直接返回视频加载成功");
}

void SdkBridger::ShowVideo(const std::string& adsTag) {
    CCLog::I("此平台不支持视频，直接返回成功");
    // The answer names the tag "adsTag", which the video record does not read: the message's tag
    // is empty, as listeners of this platform expect.
    ShowVideoCB(CSExtensions::ToJsonData({{"adsTag", adsTag}, {"isSuccess", std::string("true")}}));
}

void SdkBridger::LoadInterCB(const std::string& /*isSuccess*/) {
    CCLog::I("此平台不支持插屏，直接返回视插屏加载成功");
}

void SdkBridger::ShowInter(const std::string& adsTag) {
    CCLog::I("此平台不支持插屏，直接返回成功");
    ShowInterCB(CSExtensions::ToJsonData({{"adsTag", adsTag}, {"isSuccess", std::string("true")}}));
}

bool SdkBridger::IsVideoReady() {
    CCLog::I("此平台不支持视频，直接返回成功");
    return false;
}

bool SdkBridger::IsInterReady() {
    CCLog::I("此平台不支持插屏，直接返回成功");
    return false;
}

void SdkBridger::StartShare(const Args& args) {
    CCLog::I("此平台不支持分享，直接返回成功");
    // A browser still has its own share sheet (or saves the picture).
    eng::platform::ShareImage(ArgString(args, 0), ArgString(args, 1), ArgString(args, 2), ArgString(args, 3));
    ShareCB(CSExtensions::ToJsonData({{"isSuccess", std::string("true")}}));
}

void SdkBridger::Ladder(const std::string& /*tag*/) {
    CCLog::I("此平台不支持查看排行，直接返回成功");
    LadderCB("true");
}

void SdkBridger::LadderCB(const std::string& /*jsonParams*/) {
    CCLog::I("此平台不支持查看排行，假装看到了很多人吧");
}

void SdkBridger::ShowToast(const std::string& /*title*/, const std::string& /*content*/) {
    CCLog::I("此平台不支持原生toast");
}

void SdkBridger::ShowWaiting(const std::string& /*title*/, const std::string& /*content*/) {
    CCLog::I("此平台不支持原生loading");
}

void SdkBridger::HideWaiting() {
    CCLog::I("此平台不支持原生loading");
}

void SdkBridger::Vibrate(int /*vibrateTime*/) {
    CCLog::I("此平台不支持震动，假装震了一下");
}

void SdkBridger::VibrateCancel() {
    CCLog::I("此平台不支持震动，假装停止了");
}

// --- answers ---------------------------------------------------------------------------------------

void SdkBridger::ExchangeCB(const std::string& jsonParams) {
    if (auto args = ReadExchange("ExchangeCB", jsonParams))
        MsgSystem::Dispatch(ProductType::PRODUCT_IGNORE, *args);
}

void SdkBridger::RestoreAllExchangeCB(const std::string& exchangeIds) {
    std::string_view rest = exchangeIds;
    while (true) {
        const size_t comma = rest.find(',');
        const std::string id = Trim(rest.substr(0, comma));
        // An empty piece ("A,,B", a trailing comma) names no product.
        if (!id.empty()) {
            RestoreExchangeCB(CSExtensions::ToJsonData(
                {{"productID", id}, {"purchaseDate", NowText()}, {"isSuccess", std::string("true")}}));
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
}

void SdkBridger::RestoreExchangeCB(const std::string& jsonParams) {
    auto args = ReadExchange("RestoreExchangeCB", jsonParams);
    if (!args) return;
    (*args)[2] = true;  // a restored purchase is always a success
    MsgSystem::Dispatch(ProductType::PRODUCT_RESTORE, *args);
}

void SdkBridger::ShowVideoCB(const std::string& jsonParams) {
    CCLog::E(jsonParams);
    if (auto args = ReadVideo("ShowVideoCB", jsonParams)) MsgSystem::Dispatch(AdsType::ADS_VIDEO, *args);
}

void SdkBridger::ShowInterCB(const std::string& jsonParams) {
    CCLog::E(jsonParams);
    if (auto args = ReadVideo("ShowInterCB", jsonParams)) MsgSystem::Dispatch(AdsType::ADS_INTER, *args);
}

void SdkBridger::ShareCB(const std::string& jsonParams) {
    std::string error;
    auto data = ReadJsonData<ShareData>(jsonParams, &error);
    if (!data) {
        CCLog::E("ShareCB: unreadable answer (" + error + "): " + jsonParams);
        return;
    }
    MsgSystem::Dispatch(ShareType::SHARE_COMMON, {data->isSuccess == "true"});
}

void SdkBridger::OnMessage(const std::string& method, const std::string& arg) {
    if (method == "ExchangeCB") {
        ExchangeCB(arg);
    } else if (method == "RestoreAllExchangeCB") {
        RestoreAllExchangeCB(arg);
    } else if (method == "RestoreExchangeCB") {
        RestoreExchangeCB(arg);
    } else if (method == "ShowVideoCB") {
        ShowVideoCB(arg);
    } else if (method == "ShowInterCB") {
        ShowInterCB(arg);
    } else if (method == "ShareCB") {
        ShareCB(arg);
    } else if (method == "LoadVideoCB") {
        LoadVideoCB(arg);
    } else if (method == "LoadInterCB") {
        LoadInterCB(arg);
    } else if (method == "LadderCB") {
        LadderCB(arg);
    } else {
        CCLog::W("SdkBridger: no callback named \"" + method + "\"");
    }
}

// --- sharing ---------------------------------------------------------------------------------------

std::string SdkBridger::ScreenshotPath() {
    return eng::Prefs::DataDir().string() + "/" + std::string(SCREENSHOT_NAME);
}

void SdkBridger::Share(const std::string& title, const std::string& text, const std::string& url) {
    CCLog::I("开始分享");
    StartRoutine(ShareWithScreenShot(Callback::Of<&SdkBridger::StartShare>(this), title, text, url));
}

eng::Routine SdkBridger::ShareWithScreenShot(Callback callback, std::string title, std::string text,
                                             std::string url) {
    const std::string path = ScreenshotPath();
    if (!eng::Engine::CaptureScreenshot(path)) CCLog::W("SdkBridger: no screenshot for the share");
    co_await eng::WaitForSeconds(1.0f);
    callback({title, text, url, path, std::string("image/png")});
    // The platform's share sheet takes the focus; the routine ends once the game has it back.
    co_await eng::WaitForNextFrame{};
    while (!hasFocus_) co_await eng::WaitForNextFrame{};
}

// --- app notices -----------------------------------------------------------------------------------

void SdkBridger::OnApplicationPause(bool paused) {
    if (!CCGame::IsRunning()) return;
    MsgSystem::Dispatch(paused ? "GAME_PAUSE" : "GAME_RESUME");
}

void SdkBridger::OnApplicationFocus(bool focused) {
    hasFocus_ = focused;
}
