// The bridge without a native SDK, the platform's answers, the app notices and the share routine.
#include "sdk/sdk_bridger.h"

#include <filesystem>
#include <fstream>

#include "engine/core/node.h"
#include "engine/core/prefs.h"
#include "engine/core/scene.h"
#include "engine/platform/java_bridge.h"
#include "framework/cc_game.h"
#include "sdk/android_bridger.h"
#include "sdk_fixture.h"

namespace {

using sdktest::SdkFixture;
using Messages = std::vector<std::string>;

/// Answers arrive as node messages, the way the platform delivers them.
void Answer(const std::string& method, const std::string& arg) {
    // Success means that the node took the message, not that it knew the method: "NoSuchCB" passes
    // this check too and only leaves a warning in the log. A failed ASSERT returns from this
    // helper alone, so the calling test would carry on.
    ASSERT_TRUE(eng::JavaBridge::DeliverMessage("SdkBridger", method, arg));
}

TEST_F(SdkFixture, DesktopInitInstallsThePersistentBaseBridge) {
    // A precondition for the rest: with a Java bridge installed, Init could choose the Android
    // bridge instead.
    ASSERT_EQ(eng::JavaBridge::Current(), nullptr);
    SdkBridger* bridger = SdkBridger::Init();
    ASSERT_NE(bridger, nullptr);
    EXPECT_EQ(dynamic_cast<AndroidBridger*>(bridger), nullptr);
    EXPECT_EQ(SdkBridger::GetInstance(), bridger);
    EXPECT_EQ(SdkBridger::Init(), bridger) << "a second Init keeps the instance";
    ASSERT_NE(bridger->node(), nullptr);
    // The name is an address: answers are delivered to the node called "SdkBridger", so a rename
    // would cut them off.
    EXPECT_EQ(bridger->node()->name(), "SdkBridger");
    EXPECT_TRUE(bridger->node()->persistent());
    // Ids are numbered one above their index: index 0 holds INGOT0001 and index 5 holds INGOT0006.
    EXPECT_EQ(bridger->ingotIds[0], "INGOT0001");
    EXPECT_EQ(bridger->ingotIds[5], "INGOT0006");
}

TEST_F(SdkFixture, BaseBridgeAnswersRequestsBeforeTheyReturn) {
    // No frame is run anywhere in this test, so every message checked below must have been sent
    // inside the request itself.
    SdkBridger* b = SdkBridger::Init();

    b->ShowVideo(CCConfig::VideoTag::SIGN_IN);
    // The base answer names its tag "adsTag", which the video record does not read.
    EXPECT_EQ(messages, (Messages{R"(ADS_VIDEO ["", true])"}));
    EXPECT_TRUE(Logged("QIRV-INFO:此平台不支持视频，直接返回成功"));

    messages.clear();
    b->ShowInter(CCConfig::InterTag::GAME_PAUSE);
    b->Exchange("INGOT0004");
    b->Exchange("INGOT0004");
    b->StartShare({});
    // Each purchase carries a transaction id of its own, even within one second.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0], R"(ADS_INTER ["", true])");
    EXPECT_EQ(messages[3], R"(SHARE_COMMON [true])");
    // The prefix stops just before the part that varies. Its date is the pinned clock, kNow, so
    // both purchases fall in the same second and can differ only in what follows "desktop-".
    const std::string prefix = R"(PRODUCT_IGNORE ["INGOT0004", 1718452800, true, "desktop-)";
    EXPECT_EQ(messages[1].rfind(prefix, 0), 0u) << messages[1];
    EXPECT_EQ(messages[2].rfind(prefix, 0), 0u) << messages[2];
    EXPECT_NE(messages[1], messages[2]);
    // Readiness stays false even though showing a video or an interstitial answers with success,
    // so callers cannot take one from the other.
    EXPECT_FALSE(b->IsVideoReady());
    EXPECT_FALSE(b->IsInterReady());
}

TEST_F(SdkFixture, BaseBridgeLogsWhatItCannotDo) {
    SdkBridger* b = SdkBridger::Init();
    // Each case names a piece of the log line its call must leave. The first shows that the three
    // event texts are joined with no separator: GUI, OPEN_GUI and ShopUI become
    // "GUIOPEN_GUIShopUI". Ladder is listed twice because one call logs two lines.
    struct Case {
        std::function<void()> call;
        const char* line;
    } cases[] = {
        {[&] { b->PostDesignEvent(CCConfig::EventType::GUI, CCConfig::EventName::OPEN_GUI, "ShopUI"); },
         "QIRV-INFO:发送打点事件：GUIOPEN_GUIShopUI"},
        {[&] { b->Exchange("INGOT0001"); }, "此平台不支持交易，直接返回成功"},
        {[&] { b->LoadVideoCB("true"); }, "此平台不支持视频，直接返回视频加载成功"},
        {[&] { b->LoadInterCB("true"); }, "此平台不支持插屏，直接返回视插屏加载成功"},
        {[&] { b->ShowInter("x"); }, "此平台不支持插屏，直接返回成功"},
        {[&] { b->IsInterReady(); }, "此平台不支持插屏，直接返回成功"},
        {[&] { b->StartShare({}); }, "此平台不支持分享，直接返回成功"},
        {[&] { b->Ladder("top"); }, "此平台不支持查看排行，直接返回成功"},
        {[&] { b->Ladder("top"); }, "此平台不支持查看排行，假装看到了很多人吧"},
        {[&] { b->ShowToast("a", "b"); }, "此平台不支持原生toast"},
        {[&] { b->ShowWaiting("a", "b"); }, "此平台不支持原生loading"},
        {[&] { b->HideWaiting(); }, "此平台不支持原生loading"},
        {[&] { b->Vibrate(200); }, "此平台不支持震动，假装震了一下"},
        {[&] { b->VibrateCancel(); }, "此平台不支持震动，假装停止了"},
    };
    for (const auto& c : cases) {
        // Several cases expect the same text, so old lines must go, or an earlier call's line
        // would satisfy a later check.
        lines.clear();
        c.call();
        EXPECT_TRUE(Logged(c.line)) << c.line;
    }
}

TEST_F(SdkFixture, VideoAnswerCarriesTagAndSuccess) {
    SdkBridger::Init();
    Answer("ShowVideoCB", R"({"tag":"SIGN_IN","isSuccess":"true"})");
    Answer("ShowVideoCB", R"({"tag":"SIGN_IN","isSuccess":"false"})");
    // Only the exact text "true" is a success. "TRUE" here and the missing member in the next
    // answer both dispatch false, rather than being dropped as unreadable.
    Answer("ShowVideoCB", R"({"tag":"SCENE_ITEM_EXCHANGE","isSuccess":"TRUE"})");
    Answer("ShowVideoCB", R"({"tag":"ENTER_LEVEL_ITEM_FREE"})");
    Answer("ShowInterCB", R"({"tag":"GAME_PAUSE","isSuccess":"true"})");
    EXPECT_EQ(messages, (Messages{R"(ADS_VIDEO ["SIGN_IN", true])", R"(ADS_VIDEO ["SIGN_IN", false])",
                                  R"(ADS_VIDEO ["SCENE_ITEM_EXCHANGE", false])",
                                  R"(ADS_VIDEO ["ENTER_LEVEL_ITEM_FREE", false])",
                                  R"(ADS_INTER ["GAME_PAUSE", true])"}));
    // The raw text is logged under the error prefix even for an answer that reads well, so that
    // prefix alone does not mean a failure.
    EXPECT_TRUE(Logged(R"(QIRV-ERROR:{"tag":"SIGN_IN","isSuccess":"true"})"))
        << "the received text is logged";
}

TEST_F(SdkFixture, UnreadableAnswersAreLoggedAndDispatchNothing) {
    SdkBridger::Init();
    for (const char* method : {"ShowVideoCB", "ShowInterCB", "ShareCB", "ExchangeCB", "RestoreExchangeCB"}) {
        // None of the four is a complete JSON object: empty text, a bare true, an array and an
        // object cut short. Each callback must name itself in the log and send nothing, so that
        // listeners never see a half-read answer.
        for (const char* text : {"", "true", "[1]", R"({"tag":)"}) {
            lines.clear();
            Answer(method, text);
            EXPECT_TRUE(Logged(std::string("QIRV-ERROR:") + method + ": unreadable"))
                << method << " " << text;
        }
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(SdkFixture, PurchaseAnswerNeedsADecimalDateInRange) {
    SdkBridger::Init();
    // The four accepted shapes: a quoted date, a negative one, a bare JSON number, which is read
    // as its own text, and a record with a transaction id. Without that id the message carries an
    // empty text in its place.
    Answer("ExchangeCB", R"({"productID":"INGOT0002","purchaseDate":"1718452800","isSuccess":"true"})");
    Answer("ExchangeCB", R"({"productID":"INGOT0002","purchaseDate":"-5","isSuccess":"false"})");
    Answer("ExchangeCB", R"({"productID":"INGOT0002","purchaseDate":1718452801,"isSuccess":"true"})");
    Answer("ExchangeCB",
           R"({"productID":"INGOT0002","purchaseDate":"1","isSuccess":"true","transactionID":"GPA.7"})");
    EXPECT_EQ(messages, (Messages{R"(PRODUCT_IGNORE ["INGOT0002", 1718452800, true, ""])",
                                  R"(PRODUCT_IGNORE ["INGOT0002", -5, false, ""])",
                                  R"(PRODUCT_IGNORE ["INGOT0002", 1718452801, true, ""])",
                                  R"(PRODUCT_IGNORE ["INGOT0002", 1, true, "GPA.7"])"}));

    messages.clear();
    // The whole text must be a decimal number that fits a 32-bit int. 2147483648 is one above the
    // largest and -2147483649 one below the smallest, while the last value overflows 64 bits as
    // well. " 12" and "+12" are refused although common parsers such as std::stoi take them, and
    // "12abc" shows that trailing characters are not ignored.
    for (const char* date : {"yesterday", "", "12abc", " 12", "+12", "1.5", "2147483648", "-2147483649",
                             "99999999999999999999"}) {
        lines.clear();
        const std::string text =
            std::string(R"({"productID":"INGOT0002","purchaseDate":")") + date + R"(","isSuccess":"true"})";
        // The same text goes to both callbacks because a restored purchase has its date checked by
        // the same rule, and each must log under its own name.
        Answer("ExchangeCB", text);
        Answer("RestoreExchangeCB", text);
        EXPECT_TRUE(Logged("QIRV-ERROR:ExchangeCB: purchaseDate")) << date;
        EXPECT_TRUE(Logged("QIRV-ERROR:RestoreExchangeCB: purchaseDate")) << date;
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(SdkFixture, RestoreAllRestoresEachIdInOrder) {
    SdkBridger::Init();
    // This answer is a plain comma-separated list, not JSON. It carries no dates, so each restored
    // id is given the current time, here kNow, and an empty transaction id.
    Answer("RestoreAllExchangeCB", "INGOT0001,INGOT0003");
    EXPECT_EQ(messages, (Messages{R"(PRODUCT_RESTORE ["INGOT0001", 1718452800, true, ""])",
                                  R"(PRODUCT_RESTORE ["INGOT0003", 1718452800, true, ""])"}));
    messages.clear();
    // Splitting gives four pieces: INGOT0005, an empty one, " INGOT0006" and another empty one.
    // Empty pieces are skipped and the space is trimmed, which leaves two messages.
    Answer("RestoreAllExchangeCB", "INGOT0005,, INGOT0006,");
    EXPECT_EQ(messages, (Messages{R"(PRODUCT_RESTORE ["INGOT0005", 1718452800, true, ""])",
                                  R"(PRODUCT_RESTORE ["INGOT0006", 1718452800, true, ""])"}));
    messages.clear();
    // A restored purchase is a success whatever the record says.
    Answer("RestoreExchangeCB", R"({"productID":"INGOT0002","purchaseDate":"7","isSuccess":"false"})");
    EXPECT_EQ(messages, (Messages{R"(PRODUCT_RESTORE ["INGOT0002", 7, true, ""])"}));
}

TEST_F(SdkFixture, ShareAndLogOnlyAnswers) {
    SdkBridger::Init();
    Answer("ShareCB", R"({"isSuccess":"true"})");
    // An answer other than "true" is still sent on, as false, so a listener waiting for the share
    // hears of its end.
    Answer("ShareCB", R"({"isSuccess":"no"})");
    // These three only write to the log, and the unknown method after them only warns, so the two
    // share messages are all that the bus receives.
    Answer("LoadVideoCB", "true");
    Answer("LoadInterCB", "false");
    Answer("LadderCB", "anything");
    Answer("NoSuchCB", "x");
    EXPECT_EQ(messages, (Messages{"SHARE_COMMON [true]", "SHARE_COMMON [false]"}));
    EXPECT_TRUE(Logged("此平台不支持查看排行，假装看到了很多人吧"));
    EXPECT_TRUE(Logged("QIRV-WARN:SdkBridger: no callback named \"NoSuchCB\""));
}

TEST_F(SdkFixture, PauseNoticesOnlyWhileTheGameRuns) {
    SdkBridger::Init();
    // The game is not running yet, so these notices must be dropped instead of reaching listeners.
    eng::Engine::NotifyPause(true);
    eng::Engine::NotifyPause(false);
    EXPECT_TRUE(messages.empty()) << "before launch";

    CCGame::Launch();
    ASSERT_TRUE(CCGame::IsRunning());
    eng::Engine::NotifyPause(true);
    // Focus is lost and regained in the middle of the pause. Four notices must give just two
    // messages, because focus changes do not count as a pause or a resume.
    eng::Engine::NotifyFocus(false);
    eng::Engine::NotifyFocus(true);
    eng::Engine::NotifyPause(false);
    EXPECT_EQ(messages, (Messages{"GAME_PAUSE []", "GAME_RESUME []"}));
}

TEST_F(SdkFixture, ShareCapturesTheScreenThenSharesASecondLater) {
    std::vector<std::filesystem::path> captured;
    // Takes the renderer's place: it notes the path, writes a small file there and reports
    // success.
    eng::Engine::SetCaptureHandler([&](const std::filesystem::path& p) {
        captured.push_back(p);
        std::ofstream(p) << "png";
        return true;
    });
    SdkBridger* b = SdkBridger::Init();
    b->Share("Fizzlebrook", "Drag link and merge!");
    EXPECT_TRUE(Logged("QIRV-INFO:开始分享"));
    // No frame has run since Share, so the capture is made within the call; only the sharing
    // itself is put off.
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0], eng::Prefs::DataDir() / "ScreensShot.png");
    EXPECT_EQ(SdkBridger::ScreenshotPath(), (eng::Prefs::DataDir() / "ScreensShot.png").string());

    // At 60 frames a second, 54 frames fall short of the one-second wait. The 12 frames after them
    // bring the total to 66, or 1.1 s, by which time the share must have been answered.
    for (int f = 0; f < 54; ++f) eng::Engine::RunFrame();  // 0.9 s
    EXPECT_TRUE(messages.empty());
    for (int f = 0; f < 12; ++f) eng::Engine::RunFrame();
    EXPECT_EQ(messages, (Messages{"SHARE_COMMON [true]"}));
}

TEST_F(SdkFixture, ShareGoesOnWithoutAScreenshot) {
    SdkBridger* b = SdkBridger::Init();  // no renderer: nothing to capture
    b->Share("Fizzlebrook", "Drag link and merge!");
    // Long enough to pass the same wait. The share is answered as usual, so a failed capture must
    // not end the routine early.
    eng::Engine::RunSeconds(1.2f);
    EXPECT_EQ(messages, (Messages{"SHARE_COMMON [true]"}));
}

TEST_F(SdkFixture, FocusIsTracked) {
    SdkBridger* b = SdkBridger::Init();
    // Focus is taken as held from the start, before the platform has sent any notice.
    EXPECT_TRUE(b->hasFocus());
    eng::Engine::NotifyFocus(false);
    EXPECT_FALSE(b->hasFocus());
    eng::Engine::NotifyFocus(true);
    EXPECT_TRUE(b->hasFocus());
}

}  // namespace
