// The Android bridge: every request as a static call on the support class.
#include "sdk/android_bridger.h"

#include <functional>

#include "engine/core/node.h"
#include "engine/platform/testing/recording_java_bridge.h"
#include "sdk_fixture.h"

namespace {

using sdktest::SdkFixture;

// Runs the Android bridge against a recording Java bridge, so that each request can be read back
// as a class, a method and arguments. Outgoing calls are compared as text: this helper has the
// bridge describe a call with empty names and drops the leading character, leaving the bracketed
// arguments. Answers travel the other way, as messages to the bridge's node, and are checked on
// the message bus recorded by the base fixture. The recorder has to exist before the bridge is
// initialised, because that is when the Android or the base bridge is chosen.
std::string Show(const std::vector<eng::JavaArg>& args) {
    return eng::JavaBridge::Describe("", "", args).substr(1);  // "(a, 7)"
}

class AndroidFixture : public SdkFixture {
  protected:
    // The base SetUp comes first because it starts the engine and the bus recorder that the bridge
    // is then created into.
    void SetUp() override {
        SdkFixture::SetUp();
        // Init returns the base type, so the cast is what proves that the Android bridge was
        // chosen; a null here stops the test before any use of the pointer.
        bridger = dynamic_cast<AndroidBridger*>(SdkBridger::Init());
        ASSERT_NE(bridger, nullptr);
    }
    // As a member it is constructed before SetUp runs, which gives the order that Init needs.
    eng::RecordingJavaBridge java;  // installed before Init
    AndroidBridger* bridger = nullptr;
};

TEST_F(AndroidFixture, EveryRequestCallsTheSupportClassWithItsArgumentsInOrder) {
    AndroidBridger* b = bridger;
    struct Case {
        std::function<void()> call;
        const char* method;
        std::string args;
    } cases[] = {
        {[&] { b->PostDesignEvent(CCConfig::EventType::LEVEL, CCConfig::EventName::LEVEL_COMPLETE, "12"); },
         "postDesignEvent", R"(("LEVEL", "LEVEL_COMPLETE", "12"))"},
        {[&] { b->Exchange("INGOT0003"); }, "exchange", R"(("INGOT0003"))"},
        {[&] { b->ShowVideo(CCConfig::VideoTag::SIGN_IN); }, "showVideo", R"(("SIGN_IN"))"},
        {[&] { b->ShowInter(CCConfig::InterTag::SIGNIN_TO_MAIN); }, "showInter", R"(("SIGNIN_TO_MAIN"))"},
        {[&] { b->IsVideoReady(); }, "hasAvailableVideo", "()"},
        {[&] { b->IsInterReady(); }, "hasAvailableInter", "()"},
        {[&] {
             // The third field goes in as "elsewhere" but the expected call carries the store URL:
             // the bridge replaces whatever link the caller gives.
             b->StartShare({std::string("T"), std::string("X"), std::string("elsewhere"),
                            std::string("/p.png"), std::string("image/png")});
         },
         "share", std::string(R"(("T", "X", ")") + FIZZ_STORE_URL + R"(", "/p.png", "image/png"))"},
        {[&] { b->ShowToast("Hi", "there"); }, "showToast", R"(("Hi", "there"))"},
        {[&] { b->ShowWaiting("Wait", "please"); }, "showWaiting", R"(("Wait", "please"))"},
        {[&] { b->HideWaiting(); }, "hideWaiting", "()"},
        {[&] { b->Vibrate(250); }, "vibrateStart", "(250)"},
        {[&] { b->VibrateCancel(); }, "vibrateCancel", "()"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so a count of one shows that the request made exactly one call
        // and that calls()[0] belongs to it.
        java.ClearCalls();
        c.call();
        ASSERT_EQ(java.calls().size(), 1u) << c.method;
        const auto& call = java.calls()[0];
        EXPECT_EQ(call.className, "com.qirv.sdkBridger.AppSupport") << c.method;
        EXPECT_EQ(call.method, c.method);
        EXPECT_EQ(Show(call.args), c.args) << c.method;
    }
    // The vibration time goes as a Java int, not a text.
    b->Vibrate(9);
    EXPECT_TRUE(std::holds_alternative<int32_t>(java.calls().back().args.at(0)));
    EXPECT_TRUE(messages.empty()) << "answers come later, from the platform";
}

TEST_F(AndroidFixture, ReadinessIsTheSupportClassAnswer) {
    // With no answer set the recorder yields false. The two answers are then switched on one at a
    // time, to show that video and interstitial readiness do not share a result.
    EXPECT_FALSE(bridger->IsVideoReady());
    java.SetAnswer("hasAvailableVideo", true);
    EXPECT_TRUE(bridger->IsVideoReady());
    EXPECT_FALSE(bridger->IsInterReady());
    java.SetAnswer("hasAvailableInter", true);
    EXPECT_TRUE(bridger->IsInterReady());
    for (const auto& call : java.calls()) EXPECT_TRUE(call.returnsBool);
}

TEST_F(AndroidFixture, LogLinesOfTheAndroidBridge) {
    bridger->PostDesignEvent("GUI", "OPEN_GUI", "LevelUI");
    bridger->ShowVideo("SIGN_IN");
    bridger->ShowInter("GAME_PAUSE");
    bridger->LoadVideoCB("true");
    bridger->LoadInterCB("true");
    for (const char* line : {"QIRV-INFO:发送打点事件", "QIRV-INFO:开始播放视频", "QIRV-INFO:开始播放插屏",
                             "QIRV-INFO:视频加载成功", "QIRV-INFO:插屏加载成功"})
        EXPECT_TRUE(Logged(line)) << line;
    EXPECT_FALSE(Logged("此平台")) << "none of the base bridge's lines";
}

TEST_F(AndroidFixture, ShareSendsTheScreenshotAndTheStorePage) {
    bridger->Share("Fizzlebrook", "Drag link and merge!");
    // Nothing is sent at once: the call comes from a routine that waits about a second after the
    // capture, hence the 1.1 s run below.
    EXPECT_TRUE(java.calls().empty());
    eng::Engine::RunSeconds(1.1f);
    ASSERT_EQ(java.calls().size(), 1u);
    EXPECT_EQ(java.calls()[0].method, "share");
    EXPECT_EQ(Show(java.calls()[0].args), std::string(R"(("Fizzlebrook", "Drag link and merge!", ")") +
                                              FIZZ_STORE_URL + R"(", ")" + SdkBridger::ScreenshotPath() +
                                              R"(", "image/png"))");
}

TEST_F(AndroidFixture, AnswersAreTheBaseBridgesAndThreadHelpersReachTheRuntime) {
    // Delivery is by node name and method name. The JSON text "true" must come out on the bus as a
    // bool, as it does with the base bridge.
    ASSERT_TRUE(eng::JavaBridge::DeliverMessage("SdkBridger", "ShowVideoCB",
                                                R"({"tag":"SIGN_IN","isSuccess":"true"})"));
    EXPECT_EQ(messages, (std::vector<std::string>{R"(ADS_VIDEO ["SIGN_IN", true])"}));
    bridger->AttachCurrentThread();
    EXPECT_EQ(java.attachedThreads(), 1);
    bridger->DetachCurrentThread();
    EXPECT_EQ(java.attachedThreads(), 0);
}

// Uses the plain fixture because AndroidFixture would install an available runtime and insist on
// the Android bridge.
TEST_F(SdkFixture, AJavaBridgeWithoutARuntimeKeepsTheBaseBridge) {
    eng::RecordingJavaBridge java;
    // Must precede Init: a Java bridge is present but reports no runtime, so the base bridge is
    // chosen and answers the video by itself, with no Java call.
    java.SetAvailable(false);
    SdkBridger* b = SdkBridger::Init();
    EXPECT_EQ(dynamic_cast<AndroidBridger*>(b), nullptr);
    b->ShowVideo("SIGN_IN");
    EXPECT_TRUE(java.calls().empty());
    EXPECT_EQ(messages, (std::vector<std::string>{R"(ADS_VIDEO ["", true])"}));
}

}  // namespace
