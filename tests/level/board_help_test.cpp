// Help on a stuck or idle board (the free wind shake, the idle hint) and the readable link (the
// line to the finger, the score tip with the merged ball, kept off the balls by the link's end).
#include <algorithm>
#include <set>

#include "data/cc_user.h"
#include "data/data_system.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/physics2d.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/text.h"
#include "level/board_pieces.h"
#include "level/link_tip.h"
#include "level_fixture.h"
#include "presentation/audio_system.h"
#include "presentation/gui_system.h"

namespace leveltest {
namespace {

class BoardHelpTest : public EmptyLevelTest {
  protected:
    eng::Node* Banner() const { return level->funncyPannelPool()->FirstActive(); }
    std::string BannerText() const {
        eng::Node* banner = Banner();
        return banner ? banner->Find("Label")->GetComponent<eng::Text>()->text() : "";
    }
    // A floor of 2s and 4s side by side: equal numbers on the board, none touching.
    void StuckFloor() {
        eng::Physics2D::SetGravity({0, -15});
        for (int i = 0; i < 6; ++i) PlaceBall(i % 2 ? 4 : 2, {-2.9f + 1.16f * static_cast<float>(i), -4.15f});
    }
    std::set<Ball*> Set(const LevelManager::BallList& balls) const {
        std::set<Ball*> out;
        for (const auto& b : balls) out.insert(b.get());
        return out;
    }
    size_t MarksShown() const {
        eng::Node* root = level->node()->Find("Container/FORE/LinkMarks");
        size_t n = 0;
        for (size_t i = 0; root && i < root->childCount(); ++i) n += root->GetChild(i)->activeSelf() ? 1 : 0;
        return n;
    }
};

TEST_F(BoardHelpTest, AStuckBoardSaysSoAndIsShakenFreeUntilALinkIsPossible) {
    StuckFloor();
    level->ccScene()->SetTemp("step", 3);
    ASSERT_FALSE(BoardPieces(*level->ccScene()).AnyLink());
    Seconds(0.3f);
    EXPECT_EQ(level->noMoveShakes(), 0);  // not before the board has been looked at
    Seconds(0.6f);
    EXPECT_EQ(level->noMoveShakes(), 1);
    EXPECT_EQ(BannerText(), "No moves!");
    eng::AudioSource* chime = AudioSystem::GetAudioSource("NPC");
    EXPECT_TRUE(chime && chime->clip && chime->clip->name == "noMoves") << "with its chime";
    EXPECT_EQ(level->inputState(), LevelInputState::DISABLE);
    Seconds(1.0f);
    EXPECT_GT(level->windBallPool()->ActiveCount(), 0u);  // the wind's push
    // Shaken again and again if need be, until two equal balls touch; then it stops.
    bool linkable = false;
    for (int f = 0; f < 60 * 40 && !linkable; ++f) {
        Frames(1);
        linkable = level->inputState() == LevelInputState::START && level->busyRoutines() == 0 &&
                   BoardPieces(*level->ccScene()).AnyLink();
    }
    ASSERT_TRUE(linkable);
    const int shakes = level->noMoveShakes();
    Seconds(5);
    EXPECT_EQ(level->noMoveShakes(), shakes);
    EXPECT_EQ(level->ccScene()->GetTemp("step"), 3);  // free: no step, no item spent
    EXPECT_EQ(DataSystem::GetUser().GetInfo("wind"), 0);
}

// A jar packed full with no two equal balls touching: the wind alone cannot lift it, so the
// shakes after the first toss the pieces too; none ever leaves the jar, and a link comes.
TEST_F(BoardHelpTest, APackedStuckJarIsTossedInsideTheGlassUntilALinkIsPossible) {
    eng::Physics2D::SetGravity({0, -15});
    level->ccScene()->SetTemp("step", 3);
    std::vector<BallPtr> placed;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < (row % 2 ? 5 : 6); ++col) {
            const eng::Vec2 at{-2.9f + 1.16f * static_cast<float>(col) + (row % 2 ? 0.58f : 0.0f),
                               -4.15f + 1.0f * static_cast<float>(row)};
            // The first number no touching ball placed before carries.
            int number = 2;
            for (bool clash = true; clash;) {
                clash = false;
                for (const auto& b : placed)
                    if (b->number == number &&
                        eng::Distance(b->GetNode()->position(), {at.x, at.y, 0}) < 1.3f)
                        clash = true;
                if (clash) number *= 2;
            }
            placed.push_back(PlaceBall(number, at));
        }
    ASSERT_FALSE(BoardPieces(*level->ccScene()).AnyLink());
    float highest = -100, widest = 0;
    bool linkable = false;
    for (int f = 0; f < 60 * 60 && !linkable; ++f) {
        Frames(1);
        for (const auto& b : placed) {
            const eng::Vec3 p = b->GetNode()->position();
            highest = std::max(highest, p.y);
            widest = std::max(widest, std::abs(p.x));
        }
        linkable = level->inputState() == LevelInputState::START && level->busyRoutines() == 0 &&
                   BoardPieces(*level->ccScene()).AnyLink();
    }
    EXPECT_TRUE(linkable) << level->noMoveShakes() << " shakes";
    EXPECT_LT(widest, 3.2f);
    EXPECT_LT(highest, 3.75f);
}

TEST_F(BoardHelpTest, BoardsWithAWayOutAreNeverShaken) {
    struct Case {
        const char* what;
        bool link;      // two equal balls touch
        int windItems;  // the player's wind items
        int stepsUsed;  // of the level's budget
    };
    const int budget = level->ccScene()->GetInfo("step");
    for (const Case& c : {Case{"a link", true, 0, 0}, Case{"a wind item", false, 1, 0},
                          Case{"steps out", false, 0, budget}}) {
        SCOPED_TRACE(c.what);
        ClearPieces();
        level->ReceiveInput();
        DataSystem::GetUser().SetInfo("wind", c.windItems);
        StuckFloor();
        if (c.link) PlaceBall(2, {-2.9f, -3.0f});  // on the first 2
        level->ccScene()->SetTemp("step", c.stepsUsed);
        Seconds(4);
        EXPECT_EQ(level->noMoveShakes(), 0);
        EXPECT_EQ(level->windBallPool()->ActiveCount(), 0u);
    }
}

TEST_F(BoardHelpTest, TheHintPulsesTheBestLinkAfterFourIdleSecondsUntilATouch) {
    auto twos = Row(2, 3, {-2, -1});
    Row(8, 2, {-2, 2});
    ASSERT_TRUE(LevelManager::HintEnabled());
    Seconds(3.8f);
    EXPECT_TRUE(level->hintBalls().empty());
    EXPECT_EQ(MarksShown(), 0u);
    Seconds(0.4f);
    EXPECT_EQ(Set(level->hintBalls()), Set(twos));
    EXPECT_EQ(MarksShown(), 3u);

    level->OnTouchStart(Touch(ScreenOf(eng::Vec2{2.5f, -4.5f})));  // a touch on no ball
    Frames(1);
    EXPECT_TRUE(level->hintBalls().empty());
    EXPECT_EQ(MarksShown(), 0u);
    Seconds(3.8f);
    EXPECT_TRUE(level->hintBalls().empty());  // the wait starts again
    Seconds(0.4f);
    EXPECT_FALSE(level->hintBalls().empty());

    // A screen over the board puts the hint away; the setting switches it off.
    ASSERT_NE(GuiSystem::Add("GuideUI"), nullptr);
    Seconds(5);
    EXPECT_TRUE(level->hintBalls().empty());
    GuiSystem::Remove("GuideUI");
    LevelManager::SetHintEnabled(false);
    Seconds(5);
    EXPECT_TRUE(level->hintBalls().empty());
    EXPECT_EQ(MarksShown(), 0u);
    LevelManager::SetHintEnabled(true);
    Seconds(4.2f);
    EXPECT_FALSE(level->hintBalls().empty());
}

TEST_F(BoardHelpTest, TheLineRunsOnToTheFingerAndTheLinkWearsRings) {
    auto balls = Row(2, 2, {-1, 0});
    Press(balls[0]);
    MoveOnto(balls[1]);
    auto* line = level->lineHandler().line.get();
    ASSERT_NE(line, nullptr);
    for (eng::Vec2 finger : {eng::Vec2{1.5f, 1.2f}, eng::Vec2{-2.0f, -2.5f}}) {
        level->OnTouchMove(Touch(ScreenOf(finger)));  // no ball there: the link stays
        Frames(1);
        ASSERT_EQ(line->positionCount(), 6 + 5);
        const eng::Vec3 end = line->GetPosition(line->positionCount() - 1);
        EXPECT_NEAR(end.x, finger.x, 0.02f);
        EXPECT_NEAR(end.y, finger.y, 0.02f);
        const eng::Vec3 b = balls[1]->GetNode()->position();
        EXPECT_NEAR(line->GetPosition(5).x, b.x, 1e-4);  // the last ball, then on to the finger
    }
    EXPECT_EQ(MarksShown(), 2u);
    Release();
    Frames(1);
    EXPECT_EQ(line->positionCount(), 0);
    EXPECT_EQ(MarksShown(), 0u);
}

TEST_F(BoardHelpTest, TheScoreTipShowsTheMergedBallAndLiesOverTheLine) {
    auto balls = Row(16, 2, {-1, 0});
    Press(balls[0]);
    eng::Node* panel = level->scorePanel();
    EXPECT_FALSE(panel->Find("Merge")->activeSelf());  // a lone ball becomes nothing
    MoveOnto(balls[1]);
    ASSERT_TRUE(panel->Find("Merge")->activeSelf());
    EXPECT_TRUE(panel->Find("Arrow")->activeSelf());
    EXPECT_EQ(panel->Find("Merge")->GetComponent<eng::Text>()->text(), "32");
    // Drawn after the line's picture, so the line never strikes through the digits.
    eng::Node* fore = panel->parent();
    int line = -1, tip = -1;
    for (size_t i = 0; i < fore->childCount(); ++i) {
        if (fore->GetChild(i)->name() == "GrapherRawImage") line = static_cast<int>(i);
        if (fore->GetChild(i) == panel) tip = static_cast<int>(i);
    }
    ASSERT_GE(line, 0);
    EXPECT_LT(line, tip);
}

// The hint shows the gesture, not only the balls: a light runs along the hinted link in its
// order, from the first ball to the last, and is gone with the hint.
TEST_F(BoardHelpTest, TheHintsLightRunsAlongTheLinkInOrder) {
    auto twos = Row(2, 3, {-2, -1});
    Row(8, 2, {-2, 2});
    Seconds(4.2f);
    ASSERT_EQ(level->hintBalls().size(), 3u);
    eng::Node* fore = level->ccScene()->GetRootByLayerName(LayerName::FORE);
    std::vector<int> visits;  // which ball the light is on, each time it reaches one
    for (int f = 0; f < 150; ++f) {
        Frames(1);
        eng::Node* light = fore->Find("HintLight");
        ASSERT_NE(light, nullptr);
        if (!light->activeSelf()) continue;
        for (int i = 0; i < 3; ++i) {
            const eng::Vec3 at = level->hintBalls()[static_cast<size_t>(i)]->GetNode()->position();
            if (eng::Distance(light->position(), at) < 0.15f && (visits.empty() || visits.back() != i))
                visits.push_back(i);
        }
    }
    ASSERT_GE(visits.size(), 4u) << "more than one run";
    for (size_t i = 1; i < visits.size(); ++i)
        EXPECT_EQ(visits[i], (visits[i - 1] + 1) % 3)
            << "each ball after the one before, then from the first";
    level->OnTouchStart(Touch(ScreenOf(eng::Vec2{2.5f, -4.5f})));
    Frames(1);
    EXPECT_FALSE(fore->Find("HintLight")->activeSelf());
}

// The tip keeps off the balls around the link's end: with open space above, there; with the next
// balls of the link above and no room beside, up in the band under the HUD; always inside the jar.
TEST_F(BoardHelpTest, TheScoreTipKeepsOffTheBallsByTheLinkEnd) {
    struct Case {
        const char* what;
        eng::Vec2 first, last;
        std::vector<eng::Vec2> around;  // 2s, the numbers of the link
    };
    const Case cases[] = {
        {"open", {-1.0f, -2}, {0.15f, -2}, {}},
        {"next balls above", {-1.0f, -2}, {0.15f, -2}, {{0.15f, -0.85f}, {1.3f, -0.85f}, {-1.0f, -0.85f}}},
        {"by the rim", {-1.0f, 3}, {0.15f, 3}, {{1.3f, 3}}},
        {"by the wall", {1.8f, -1}, {2.95f, -1}, {{2.95f, 0.15f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearPieces();
        level->ReceiveInput();
        BallPtr a = PlaceBall(2, c.first), b = PlaceBall(2, c.last);
        for (eng::Vec2 p : c.around) PlaceBall(2, p);
        Press(a);
        MoveOnto(b);
        Seconds(0.5f);
        const eng::Vec3 at = level->scorePanel()->position();
        EXPECT_LE(at.y, kLinkTipBandY + 1e-3f);
        EXPECT_LE(std::abs(at.x), 2.0f + 1e-3f);
        for (eng::Vec2 p : {c.first, c.last})
            EXPECT_FALSE(LinkTipMeetsCircle(at.xy(), p, 0.57f)) << "hides a linked ball";
        for (eng::Vec2 p : c.around) {
            const float dx = std::max(std::abs(p.x - at.x) - 1.5f, 0.0f);
            const float dy = std::max(std::abs(p.y - at.y) - 0.5f, 0.0f);
            EXPECT_GE(dx * dx + dy * dy, 0.45f * 0.45f) << "hides the ball at " << p.x << "," << p.y;
        }
        if (c.around.empty()) {
            EXPECT_NEAR(at.x, c.last.x, 0.05f);  // straight above
            EXPECT_NEAR(at.y, c.last.y + 1.45f, 0.05f);
        }
        level->OnTouchCancel({});
    }
}

}  // namespace
}  // namespace leveltest
