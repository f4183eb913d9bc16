/*
 * Checks how a screen enters, leaves, reacts to clicks and keeps its settings when cloned. Screens
 * are registered from JSON settings, opened through GuiSystem::Add and closed by Remove, Exit or
 * Close. The probe screen writes an entry to a shared journal when one of its hooks is called, and
 * the tests compare those entries in order or wait for one to appear. Since the journal is shared,
 * tests empty it before the action they want to observe. The last test covers the defaults of the
 * raycaster.
 */
#include "presentation/cc_gui.h"

#include <gtest/gtest.h>

#include "engine/anim/alpha_group.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/button.h"
#include "pres_support.h"
#include "presentation/audio_system.h"
#include "presentation/gui_system.h"

namespace {

using namespace pres_test;
using Names = std::vector<std::string>;

class CCGuiTest : public PresentationTest {
  protected:
    void SetUp() override {
        PresentationTest::SetUp();
        GuiSystem::Init();
    }
    /// Opens a screen with these settings and forgets the opening's journal.
    static ProbeUI* Open(const std::string& name, const eng::Json& settings) {
        RegisterScreen(name, settings);
        // The cast is unchecked, so the registered screen must carry a ProbeUI.
        auto* gui = static_cast<ProbeUI*>(GuiSystem::Add(name));
        return gui;
    }
    /// Frames until the journal holds `entry` (-1 when it does not come within `limit`).
    static int FramesUntilNoted(const std::string& entry, int limit = 120) {
        // The search does not remove what it finds. An entry left from an earlier step would match
        // at once and give 0 frames.
        auto seen = [&] { return std::find(Journal().begin(), Journal().end(), entry) != Journal().end(); };
        int n = FramesUntil(seen, limit);
        // The journal is checked again because the frame count alone does not say whether the
        // entry came or the limit ran out.
        return seen() ? n : -1;
    }
};

TEST_F(CCGuiTest, ExitMotionsEndInOnClose) {
    struct Case {
        const char* exitType;
        int minFrames, maxFrames;  // frames after GuiSystem::Remove until OnClose
    };
    const Case cases[] = {
        {"NONE", 0, 0},      {"SCALEDOWN", 0, 0},  // ends in its first step, at scale 0
        {"SCALEUP", 25, 25}, {"MOVELEFT", 9, 9},  {"MOVEUP", 7, 7},
        {"FADE", 15, 16},    {"ROTATE", 18, 19},  // our own fade and spin-and-shrink
    };
    // The cases use different screen names, so one does not meet another's state. HIDE keeps the
    // closed screen registered, which lets the last check find it and see that its node is
    // inactive.
    for (const auto& c : cases) {
        std::string name = std::string(c.exitType) + "UI";
        Open(name, {{"exitType", c.exitType}, {"closeType", "HIDE"}});
        Frames(1);
        // Empties the opening's entries so that the wait below can match the exit alone. A result
        // of 0 frames then means OnClose ran inside Remove.
        TakeJournal();
        GuiSystem::Remove(name);
        int frames = FramesUntilNoted(name + ":close");
        EXPECT_GE(frames, c.minFrames) << c.exitType;
        EXPECT_LE(frames, c.maxFrames) << c.exitType;
        EXPECT_FALSE(GuiSystem::FindUiByName(name)->node()->activeSelf()) << c.exitType;
    }
}

TEST_F(CCGuiTest, FadeEnterShowsTheScreenAndUpdatesWhenTheFadeEnds) {
    ProbeUI* gui = Open("FadeUI", {{"enterType", "FADE"}});
    EXPECT_EQ(TakeJournal(), (Names{"FadeUI:first"}));  // no update inside Add
    auto* group = gui->node()->GetComponent<eng::AlphaGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->alpha, 0);
    // Eight frames are about half of the fade, so the alpha should be near the middle.
    Frames(8);
    EXPECT_GT(group->alpha, 0.3f);
    EXPECT_LT(group->alpha, 0.7f);
    int frames = FramesUntilNoted("FadeUI:update");
    // Together with the 8 frames above, the update comes 14 to 16 frames after the screen was
    // added.
    EXPECT_GE(frames, 6);
    EXPECT_LE(frames, 8);
    EXPECT_EQ(group->alpha, 1);
    EXPECT_EQ(gui->node()->localPosition(), (eng::Vec3{0, 0, 0}));
}

TEST_F(CCGuiTest, AScreenHiddenByAFadeOrSpinComesBackWhole) {
    for (const char* exit : {"FADE", "ROTATE", "SCALEDOWN"}) {
        std::string name = std::string("Back") + exit + "UI";
        // HIDE keeps the node for reuse, so an alpha, scale or angle left behind by the exit would
        // still be there when the screen comes back.
        ProbeUI* gui = Open(name, {{"exitType", exit}, {"closeType", "HIDE"}});
        GuiSystem::Remove(name);
        // The longest of these exits, ROTATE, takes up to 19 frames, so 30 are enough for it to
        // end.
        Frames(30);
        GuiSystem::Add(name);
        eng::Node* n = gui->node();
        auto* group = n->GetComponent<eng::AlphaGroup>();
        // A screen that has not faded may have no group; with none there is no alpha to restore.
        EXPECT_TRUE(!group || group->alpha == 1) << exit;
        EXPECT_EQ(n->localScale(), (eng::Vec3{1, 1, 1})) << exit;
        EXPECT_EQ(n->rotation(), 0) << exit;
    }
}

TEST_F(CCGuiTest, ExitCallsOnCloseThenTheCallbackWithTheArguments) {
    ProbeUI* gui = Open("ArgsUI", {{"exitType", "MOVERIGHT"}, {"closeType", "HIDE"}});
    TakeJournal();
    gui->Exit(Callback([](const Args& a) { Journal().push_back("callback:" + ArgString(a, 0)); }),
              {std::string("bye")});
    // Waits for the entry expected last, so the comparison below sees the whole sequence and its
    // order.
    FramesUntilNoted("callback:bye");
    EXPECT_EQ(TakeJournal(), (Names{"ArgsUI:close", "ArgsUI:recycle", "callback:bye"}));
}

TEST_F(CCGuiTest, CloseClicksAndLeavesThroughTheGuiSystem) {
    ProbeUI* gui = Open("ByeUI", {{"closeType", "HIDE"}});
    TakeJournal();
    // No frame is run after this call. With no exit motion set, closing and recycling must both be
    // done when it returns.
    gui->Close({});
    eng::AudioSource* click = AudioSystem::GetAudioSource("GUI");
    ASSERT_NE(click->clip, nullptr);
    EXPECT_EQ(click->clip->path, "Music/click");
    EXPECT_TRUE(click->isPlaying());
    EXPECT_EQ(TakeJournal(), (Names{"ByeUI:close", "ByeUI:recycle"}));
    EXPECT_TRUE(GuiSystem::activeUi().empty());
}

TEST_F(CCGuiTest, ClickEventsAddUpUnlessCleared) {
    ProbeUI* gui = Open("ClickUI", {});
    eng::Node* target = gui->node()->Find("Button");
    auto note = [](const char* what) {
        // The text is captured as a pointer. That holds because the callers pass string literals,
        // which live as long as the program.
        return Callback([what](const Args& a) { Journal().push_back(what + ArgString(a, 0)); });
    };
    TakeJournal();
    // The false keeps earlier handlers. Both then run on one click, in the order they were added
    // and with their own arguments.
    gui->AddClickEvent(target, note("a"), false, {std::string("1")});
    gui->AddClickEvent(target, note("b"), false, {std::string("2")});
    auto* button = target->GetComponent<eng::Button>();
    ASSERT_NE(button, nullptr);
    button->Click();
    EXPECT_EQ(TakeJournal(), (Names{"a1", "b2"}));
    // The true drops the two handlers above. No argument is given this time, so the entry is just
    // the bare letter.
    gui->AddClickEvent(target, note("c"), true, {});
    button->Click();
    EXPECT_EQ(TakeJournal(), (Names{"c"}));
}

TEST_F(CCGuiTest, TemplateSettingsSurviveACloneByName) {
    eng::Node* n = eng::Node::Create("Probe");
    auto* gui = n->AddComponent<ProbeUI>();
    gui->SetTypeName("ProbeUI");
    // The values differ from one another in kind: names, flags and, for exitType, a number. That
    // number is read as ROTATE and is saved below by name, so either form can be loaded.
    gui->Load(eng::Json{{"guiType", "MASK"},
                        {"closeType", "NEVER"},
                        {"allowDelayUpdate", true},
                        {"isElastic", true},
                        {"enterType", "MOVEUP"},
                        {"exitType", 4},
                        {"onBack", true}});
    auto* copy = n->Clone(nullptr)->GetComponent<ProbeUI>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->guiType, GuiType::MASK);
    EXPECT_EQ(copy->closeType, CloseType::NEVER);
    EXPECT_TRUE(copy->allowDelayUpdate);
    EXPECT_TRUE(copy->isElastic);
    EXPECT_EQ(copy->enterType, MotionType::MOVEUP);
    EXPECT_EQ(copy->exitType, MotionType::ROTATE);
    EXPECT_TRUE(copy->onBack);
    eng::Json saved;
    copy->Save(saved);
    EXPECT_EQ(saved["exitType"], "ROTATE");
}

TEST(CCGUIRaycasterTest, DefaultsIgnoreReversedGraphicsAndBlockNothing) {
    CCGUIRaycaster r;
    // Both values are moved away from what is expected, so the checks pass only if DefaultSetOfGUI
    // really writes them.
    r.SetIgnoreReversedGraphics(false);
    r.SetBlockingMask(3);
    r.DefaultSetOfGUI();
    EXPECT_TRUE(r.ignoreReversedGraphics);
    EXPECT_EQ(r.blockingObjects, CCGUIRaycaster::BlockingObjects::None);
    // -1 has all its bits set, so the mask leaves out no layer.
    EXPECT_EQ(r.blockingMask, -1);
}

}  // namespace
