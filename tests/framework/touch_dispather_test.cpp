/*
 * Plays scripted pointer gestures through a TouchDispather, one engine frame per pointer state,
 * and checks the CC_TOUCH_* messages that reach MsgSystem listeners. The fixture's listeners log
 * every message in arrival order, so a test can compare the whole sequence and catch extra
 * messages as well as absent ones. Listeners and the scripted pointer are set up before a
 * dispatcher exists; after that, nothing is sent until a frame runs. The later tests cover
 * switching input off and on, finding the camera and canvas from a template, and positions on the
 * board grid.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/input.h"
#include "engine/core/node.h"
#include "engine/core/template.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "framework/msg_system.h"
#include "framework/register.h"
#include "framework/touch_dispather.h"
#include "fw_support.h"

namespace {

// One message as it stood on arrival. The positions are copied because a gesture keeps one record
// and updates it as the pointer moves. `info` doesn't own that record, which may be gone once the
// gesture ends, so compare it only as an address.
struct Message {
    std::string key;
    eng::Vec3 last, cur;
    TouchDispathInfo* info;
};

class TouchDispatherTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterFrameworkComponents();
        eng::Input::UseScriptedPointer(true);
        for (const char* key : {"CC_TOUCH_START", "CC_TOUCH_MOVE", "CC_TOUCH_END", "CC_TOUCH_CANCEL"}) {
            // `key` is captured as a pointer, which is enough because it points to a string
            // literal. A failed ASSERT here leaves only the callback, and the test carries on.
            MsgSystem::Add(key, Callback([this, key](const Args& a) {
                               auto* info = ArgPtr<TouchDispathInfo>(a, 0);
                               ASSERT_NE(info, nullptr);
                               messages.push_back({key, info->lastInputPos, info->curInputPos, info});
                           }));
        }
    }
    TouchDispather* MakeDispatcher() {
        // Swallows the two error lines that a dispatcher without camera and canvas logs when
        // added; capturing stops on return.
        LogCapture quiet;  // no camera or canvas here
        return eng::Node::Create("Input")->AddComponent<TouchDispather>();
    }
    /// One frame with the pointer down at p (or up).
    void Frame(bool down, eng::Vec2 p = {}) {
        // The pointer is set first so that this frame sees it. A release defaults to {0, 0}, far
        // from the press, and the expected keys show that this jump must not count as a move.
        eng::Input::SetScriptedPointer(down, p);
        eng::Engine::RunFrame();
    }
    std::vector<std::string> Keys() const {
        std::vector<std::string> k;
        for (const auto& m : messages) k.push_back(m.key);
        return k;
    }
    std::vector<Message> messages;
};

TEST_F(TouchDispatherTest, GesturesBecomeStartMoveEndMessages) {
    struct Case {
        const char* what;
        std::vector<eng::Vec2> pressedAt;  // one frame per position, then a frame released
        std::vector<std::string> keys;
    };
    // Distance counts from the last reported position, not from the start or the previous frame.
    // After the move to 103, 103.8 is only 0.8 further and stays silent, though it is 3.8 from the
    // start. 100.6 is silent too, but 101.2 is 1.2 from 100 and is reported, though the last step
    // was 0.6.
    const Case cases[] = {
        {"tap", {{100, 100}}, {"CC_TOUCH_START", "CC_TOUCH_END"}},
        {"half a pixel is no move", {{100, 100}, {100.5f, 100}}, {"CC_TOUCH_START", "CC_TOUCH_END"}},
        {"3 px then 0.8 px more: one move",
         {{100, 100}, {103, 100}, {103.8f, 100}},
         {"CC_TOUCH_START", "CC_TOUCH_MOVE", "CC_TOUCH_END"}},
        {"small steps add up from the last reported move",
         {{100, 100}, {100.6f, 100}, {101.2f, 100}},
         {"CC_TOUCH_START", "CC_TOUCH_MOVE", "CC_TOUCH_END"}},
    };
    // One dispatcher serves all the cases, so each also checks that the gesture before it left no
    // state behind.
    MakeDispatcher();
    for (const Case& c : cases) {
        messages.clear();
        for (eng::Vec2 p : c.pressedAt) Frame(true, p);
        Frame(false);
        Frame(false);  // nothing more once released
        EXPECT_EQ(Keys(), c.keys) << c.what;
    }
}

TEST_F(TouchDispatherTest, TheRecordCarriesPositionsAndEachGestureGetsItsOwn) {
    TouchDispather* d = MakeDispatcher();
    Frame(true, {10, 20});
    // Held, so that the next gesture's record cannot be made at the same address.
    const std::shared_ptr<TouchDispathInfo> first = d->inputInfo();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].last, (eng::Vec3{10, 20, 0}));
    EXPECT_EQ(messages[0].cur, (eng::Vec3{0, 0, 0}));  // listeners of the start use lastInputPos
    EXPECT_EQ(d->inputState(), TouchDispathState::START);

    Frame(true, {15, 20});
    EXPECT_EQ(messages[1].last, (eng::Vec3{15, 20, 0}));
    EXPECT_EQ(messages[1].cur, (eng::Vec3{15, 20, 0}));
    EXPECT_EQ(d->inputState(), TouchDispathState::MOVE);
    Frame(false);
    EXPECT_EQ(d->inputState(), TouchDispathState::NONE);
    EXPECT_EQ(d->inputInfo(), nullptr);
    // The end message carries the very record the start did.
    EXPECT_EQ(messages[2].info, messages[0].info);

    std::shared_ptr<TouchDispathInfo> keep;
    MsgSystem::Add("CC_TOUCH_START", Callback([&](const Args& a) {
                       // The pointer form of any_cast gives null on a type mismatch, so the
                       // argument must hold exactly this shared_ptr type. Copying it keeps the new
                       // record alive for the comparisons below.
                       keep = *std::any_cast<std::shared_ptr<TouchDispathInfo>>(&a[0]);
                   }));
    Frame(true, {1, 1});
    EXPECT_NE(keep.get(), first.get());
    EXPECT_EQ(keep.get(), messages.back().info);
}

TEST_F(TouchDispatherTest, DisabledInputSendsNothing) {
    TouchDispather* d = MakeDispatcher();
    EXPECT_EQ(TouchDispather::GetInstance(), d);
    d->DisableInput();
    Frame(true, {1, 1});
    // Released while still disabled, so that the next press starts a new gesture.
    Frame(false);
    EXPECT_TRUE(messages.empty());
    d->ReceiveInput();
    Frame(true, {1, 1});
    EXPECT_EQ(Keys(), std::vector<std::string>{"CC_TOUCH_START"});
}

TEST_F(TouchDispatherTest, CameraAndCanvasComeFromTemplatePathsOrAreReported) {
    {
        LogCapture log;
        eng::Node::Create("Bare")->AddComponent<TouchDispather>();
        // Compares the whole log: exactly these two lines, camera first, already written when
        // AddComponent returns.
        EXPECT_EQ(log.lines, (std::vector<std::string>{ErrorLine("InputManager未指定Camera！！！！"),
                                                       ErrorLine("InputManager未指定Canvas！！！！")}));
    }
    LogCapture log;
    const eng::Json scene = eng::Json::parse(R"({
        "name": "Level",
        "children": [
            { "name": "Main Camera", "components": [ { "type": "Camera" } ] },
            { "name": "Canvas", "components": [ { "type": "Canvas" } ] },
            { "name": "Input", "components": [
                { "type": "TouchDispather", "rootCamera": "Main Camera", "rootCanvas": "Level/Canvas" } ] } ] })");
    eng::Node* root = eng::InstantiateJson(scene, nullptr, "test");
    ASSERT_NE(root, nullptr);
    auto* d = root->Find("Input")->GetComponent<TouchDispather>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->rootCamera(), root->Find("Main Camera")->GetComponent<eng::Camera>());
    EXPECT_EQ(d->rootCanvas(), root->Find("Canvas")->GetComponent<eng::Canvas>());
    EXPECT_FALSE(log.Has("InputManager"));
}

}  // namespace

namespace {

// A gesture aimed at world points reaches the board as those points (on the 1/1024 grid) whatever
// pixels go with them, and its moves are measured on the board: so one gesture is one game at any
// window size.
TEST_F(TouchDispatherTest, BoardPointsComeFromTheAimedWorldPointsAndMovesAreMeasuredOnTheBoard) {
    TouchDispather* d = MakeDispatcher();
    std::vector<eng::Vec2> boards;
    MsgSystem::Add("CC_TOUCH_START", Callback([&](const Args& a) {
                       boards.push_back(ArgPtr<TouchDispathInfo>(a, 0)->lastBoardPos);
                   }));
    MsgSystem::Add("CC_TOUCH_MOVE", Callback([&](const Args& a) {
                       boards.push_back(ArgPtr<TouchDispathInfo>(a, 0)->lastBoardPos);
                   }));
    auto at = [](bool down, eng::Vec2 pixels, eng::Vec2 world) {
        eng::Input::SetScriptedPointerAt(down, pixels, world);
        eng::Engine::RunFrame();
    };
    // On the grid x becomes 1264/1024 = 1.234375, since 1.2345678 * 1024 is about 1264.2.
    at(true, {100, 100}, {1.2345678f, -0.5f});
    at(true, {300, 100}, {1.2395678f, -0.5f});  // 200 pixels, 0.005 of the board: no move
    at(true, {100, 900}, {1.3f, -0.5f});        // back on the same pixels, 0.065 on: a move
    at(false, {0, 0}, {0, 0});
    EXPECT_EQ(Keys(), (std::vector<std::string>{"CC_TOUCH_START", "CC_TOUCH_MOVE", "CC_TOUCH_END"}));
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(boards[0], TouchDispather::OnGrid({1.2345678f, -0.5f}));
    // Exact equality holds because multiplying a float by 1024, a power of two, loses no bits
    // here.
    EXPECT_EQ(boards[0].x * 1024.0f, std::round(1.2345678f * 1024.0f)) << "on the grid, exactly";
    EXPECT_EQ(boards[1], TouchDispather::OnGrid({1.3f, -0.5f}));
    (void)d;
}

}  // namespace
