// How the link feels: the notes that climb with it, the vibration that goes with the sound, the
// wobble and "no" of a ball it cannot take, the line thickening and the linked balls swelling.
#include "engine/audio/audio_source.h"
#include "engine/platform/device_feel.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/image.h"
#include "level_fixture.h"
#include "presentation/audio_system.h"

namespace leveltest {
namespace {

class LinkFeelTest : public EmptyLevelTest {
  protected:
    static std::string Heard(const char* player) {
        eng::AudioSource* source = AudioSystem::GetAudioSource(player);
        return source && source->clip ? source->clip->name : "";
    }
    bool Drawn(const BallPtr& b) const { return b->GetNode()->GetComponent<eng::Image>()->enabled(); }
};

// Each ball joined is a step up the scale, an octave of eight notes and then from the bottom
// again; stepping back plays the note of the shorter link.
TEST_F(LinkFeelTest, EachBallJoinedPlaysTheNextNoteAndSteppingBackStepsDown) {
    auto balls = Row(2, 5, {-2.3f, -4});
    auto more = Row(2, 5, {2.3f, -2.85f}, -1.15f);  // the row above, back the other way
    balls.insert(balls.end(), more.begin(), more.end());
    const int vibrations = eng::platform::VibrationsAsked();
    Press(balls[0]);
    EXPECT_EQ(level->linkNote(), 1);
    EXPECT_EQ(Heard("SCENE"), "link1");
    for (size_t i = 1; i < balls.size(); ++i) {
        MoveOnto(balls[i]);
        ASSERT_EQ(level->selectBalls().size(), i + 1);
        EXPECT_EQ(level->linkNote(), static_cast<int>(i % 8) + 1) << "ball " << i;
    }
    EXPECT_EQ(Heard("SCENE"), "link2") << "ten balls: past the octave, up again from the bottom";
    EXPECT_EQ(eng::platform::VibrationsAsked(), vibrations + 10) << "one vibration per ball";
    MoveOnto(balls[8]);
    EXPECT_EQ(level->linkNote(), 1) << "nine balls: a step down";
    EXPECT_EQ(eng::platform::VibrationsAsked(), vibrations + 10) << "none for a step back";

    AudioSystem::SwitchAudioState(AudioType::SOUND);  // sound off: no vibration either
    MoveOnto(balls[9]);
    EXPECT_EQ(level->selectBalls().size(), 10u);
    EXPECT_EQ(eng::platform::VibrationsAsked(), vibrations + 10);
}

// A ball the link cannot take (another number, or one exactly the link distance away, which
// looks touching) wobbles and says "no" once while the finger stays on it; a press while the
// board is busy is refused the same way. Balls the link can take are never refused.
TEST_F(LinkFeelTest, ARefusedBallWobblesAndSaysNoOncePerTry) {
    BallPtr a = PlaceBall(4, {-2, -4});
    BallPtr b = PlaceBall(4, {-0.85f, -4});
    BallPtr other = PlaceBall(8, {-0.85f, -2.85f});
    BallPtr far = PlaceBall(4, {-0.85f + 1.2f, -4});  // exactly the link distance from b
    while (eng::Distance(far->GetNode()->position(), b->GetNode()->position()) < LevelManager::LinkDistance)
        far->GetNode()->SetPosition(far->GetNode()->position() + eng::Vec3{1e-6f, 0, 0});
    Press(a);
    MoveOnto(b);
    EXPECT_EQ(level->refusals(), 0);
    MoveOnto(other);
    EXPECT_EQ(level->refusals(), 1);
    EXPECT_EQ(Heard("NPC"), "refuse");
    EXPECT_TRUE(level->Wobbling(other));
    EXPECT_FALSE(Drawn(other)) << "its wobbling picture is drawn in its place";
    MoveOnto(other);
    EXPECT_EQ(level->refusals(), 1) << "the finger staying on it is the same try";
    MoveOnto(far);
    EXPECT_EQ(level->refusals(), 2);
    EXPECT_EQ(level->selectBalls().size(), 2u);
    MoveOnto(a);  // stepping back is no refusal
    EXPECT_EQ(level->refusals(), 2);
    Seconds(0.5f);
    EXPECT_FALSE(level->Wobbling(other));
    EXPECT_TRUE(Drawn(other)) << "the ball is drawn again after its wobble";

    level->OnTouchCancel({});
    level->DisableInput();  // a merge's events still running
    Press(b);
    EXPECT_EQ(level->refusals(), 3);
    EXPECT_TRUE(level->Wobbling(b));
    EXPECT_TRUE(level->selectBalls().empty());
}

TEST_F(LinkFeelTest, TheLineThickensWithTheLinkAndLinkedBallsSwell) {
    auto balls = Row(2, 5, {-2.3f, -4});
    Press(balls[0]);
    MoveOnto(balls[1]);
    Frames(1);
    const float two = level->lineHandler().line->startWidth;
    for (size_t i = 2; i < balls.size(); ++i) MoveOnto(balls[i]);
    Frames(1);
    EXPECT_GT(level->lineHandler().line->startWidth, two * 1.3f);
    int swelling = 0;
    std::vector<eng::Image*> images;
    level->ccScene()->GetRootByLayerName(LayerName::FORE)->GetComponentsInChildren(images);
    for (eng::Image* image : images)
        if (image->node()->name() == "Swell" && image->node()->activeInHierarchy()) {
            ++swelling;
            EXPECT_EQ(image->sprite, balls[0]->GetNode()->GetComponent<eng::Image>()->sprite);
        }
    EXPECT_EQ(swelling, 5);
}

}  // namespace
}  // namespace leveltest
