/*
 * Plays keyframed animations on nodes built from JSON and checks the node after a counted number
 * of frames. Tracks of keys drive scale, rotation, position, alpha, sprite and which children
 * show; entries can be queued on a numbered track, and several tracks play at once. Times become
 * frames at 60 per second, and many checks sit one frame before and one after the expected switch,
 * which leaves room for rounding on the exact frame. The last test covers the alpha groups that
 * fading writes to.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "engine/anim/alpha_group.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/core/template.h"
#include "engine/ui/image.h"
#include "media_fixture.h"

using namespace eng;

namespace {

// A word effect: a root with two pictures; "idle" breathes, "nice" pops the word in and fades.
const char* kWord = R"({
  "name": "Word",
  "children": [ { "name": "Nice" }, { "name": "Great" } ],
  "components": [ { "type": "SkeletonAnimation", "animation": "idle", "loop": true, "animations": {
    "idle": { "duration": 1.0, "tracks": { "scale": [[0, 1, 1], [0.5, 1.2, 1.2], [1.0, 1, 1]] } },
    "nice": { "duration": 0.5, "showChildren": ["Nice"],
              "tracks": { "rotation": [[0, 0], [0.5, 90]], "alpha": [[0, 1], [0.5, 0]] } },
    "slide": { "target": "Great", "showChildren": [],
               "tracks": { "position": [[0, 0, 0], [0.25, 100, 50]], "sprite": [[0, "Atlas/fx/a"]] } }
  } } ]
})";

class AnimTest : public mediatest::MediaTest {
  protected:
    // Builds a root node and points anim at its player, or sets anim to null if the JSON is
    // refused or has no such component. A second call moves anim to the new node.
    Node* Make(const char* json = kWord) {
        Node* n = InstantiateJson(Json::parse(json), nullptr, "test");
        anim = n ? n->GetComponent<SkeletonAnimation>() : nullptr;
        return n;
    }
    SkeletonAnimation* anim = nullptr;
};

TEST_F(AnimTest, StartAnimationLoopsAndInterpolatesKeys) {
    Node* n = Make();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->CurrentAnimation(0), "idle");
    // The scale goes from 1 to 1.2 in 0.5 s, so at 0.25 s it is 1.1. The next 60 frames are one
    // whole cycle and must give the same value.
    Frames(15);  // 0.25 s: half way up
    EXPECT_NEAR(n->localScale().x, 1.1f, 1e-3f);
    Frames(60);  // 1.25 s: wrapped into the second cycle
    EXPECT_NEAR(n->localScale().y, 1.1f, 1e-3f);
    EXPECT_EQ(anim->CurrentAnimation(0), "idle");
    EXPECT_FALSE(anim->IsComplete(0));
}

TEST_F(AnimTest, QueuedWithADelaySwitchesThatLongAfterThePreviousStarted) {
    Node* n = Make();
    std::vector<std::string> completed;
    anim->onComplete = [&](int, const std::string& name) { completed.push_back(name); };
    anim->SetAnimation(0, "idle", true);
    // The delay counts from the start of "idle", which SetAnimation has just restarted, so the
    // switch is due at frame 120. The checks stand at frames 119 and 121.
    anim->AddAnimation(0, "nice", true, 2);
    Frames(119);
    EXPECT_EQ(anim->CurrentAnimation(0), "idle");
    Frames(2);
    EXPECT_EQ(anim->CurrentAnimation(0), "nice");
    EXPECT_TRUE(n->Find("Nice")->activeSelf());
    EXPECT_FALSE(n->Find("Great")->activeSelf());
    Frames(44);  // 0.75 s into "nice": looped once, now half way through its second cycle
    EXPECT_EQ(anim->CurrentAnimation(0), "nice");
    // One frame turns the word by 3 degrees, so a tolerance of 1.5 still notices being a whole
    // frame off.
    EXPECT_NEAR(n->localRotation(), 45, 1.5f);
    EXPECT_NEAR(n->GetComponent<AlphaGroup>()->alpha, 0.5f, 0.02f);
    // Looping animations report every finished cycle: "idle" at 1 s and 2 s, "nice" once at 0.5 s.
    EXPECT_EQ(completed, (std::vector<std::string>{"idle", "idle", "nice"}));
}

TEST_F(AnimTest, QueuedWithoutDelayFollowsTheEnd) {
    Node* n = Make();
    anim->SetAnimation(0, "nice", false);
    // A delay of 0 means "when the previous one ends". "nice" lasts 30 frames, so the checks stand
    // at 29 and 31; "slide" then lasts 15, its length being that of its last key.
    anim->AddAnimation(0, "slide", false, 0);
    anim->AddAnimation(0, "idle", true, 0);
    Frames(29);
    EXPECT_EQ(anim->CurrentAnimation(0), "nice");
    Frames(2);
    EXPECT_EQ(anim->CurrentAnimation(0), "slide");
    EXPECT_FALSE(n->Find("Nice")->activeSelf());  // "slide" shows none of the target's children
    Frames(30);
    EXPECT_EQ(n->Find("Great")->localPosition(), Vec3(100, 50));  // "slide" drives its target
    EXPECT_EQ(anim->CurrentAnimation(0), "idle");

    // A looping animation hands over at the end of its cycle; a finished one stays current.
    anim->SetAnimation(0, "idle", true);
    // "nice" is queued 20 frames into a 60-frame cycle and has to wait for the remaining 40, so
    // the checks stand at frames 59 and 61.
    Frames(20);
    anim->AddAnimation(0, "nice", false, 0);
    Frames(39);
    EXPECT_EQ(anim->CurrentAnimation(0), "idle");
    Frames(2);
    EXPECT_EQ(anim->CurrentAnimation(0), "nice");
    // Longer than the 30 frames of "nice": with nothing queued, it stays current and holds its
    // last key, so the rotation is exactly 90.
    Frames(40);
    EXPECT_EQ(anim->CurrentAnimation(0), "nice");
    EXPECT_TRUE(anim->IsComplete(0));
    EXPECT_EQ(n->localRotation(), 90);
}

TEST_F(AnimTest, TracksAndClearing) {
    Node* n = Make();
    anim->SetAnimation(1, "nice", true);
    Frames(15);
    EXPECT_NEAR(n->localRotation(), 45, 1.5f);    // track 1 drives rotation
    EXPECT_NEAR(n->localScale().x, 1.1f, 1e-3f);  // while track 0 still drives scale
    anim->ClearTracks();
    // Clearing stops the animations but does not reset the node, so the scale stays where the last
    // frame left it.
    Vec3 held = n->localScale();
    Frames(10);
    EXPECT_EQ(anim->CurrentAnimation(0), "");
    EXPECT_EQ(n->localScale(), held);

    // On an empty track a delayed entry counts from now.
    anim->AddAnimation(0, "nice", false, 0.5f);
    Frames(29);
    EXPECT_EQ(anim->CurrentAnimation(0), "");
    Frames(2);
    EXPECT_EQ(anim->CurrentAnimation(0), "nice");
}

TEST_F(AnimTest, SaveLoadRoundTripAndBadInput) {
    Node* n = Make();
    // Set on the live component, so the clone must get it through Save and Load and not from the
    // JSON above.
    anim->timeScale = 2;
    Node* copy = n->Clone(nullptr);
    auto* a2 = copy->GetComponent<SkeletonAnimation>();
    ASSERT_NE(a2, nullptr);
    Json saved, again;
    anim->Save(saved);
    a2->Save(again);
    EXPECT_EQ(saved, again);
    EXPECT_TRUE(a2->HasAnimation("slide"));
    // "slide" gives no duration in its JSON.
    EXPECT_FLOAT_EQ(a2->Duration("slide"), 0.25f);  // from the last key
    EXPECT_EQ(a2->CurrentAnimation(0), "idle");
    EXPECT_EQ(saved["animation"], "idle");
    EXPECT_EQ(saved["loop"], true);
    EXPECT_EQ(saved["timeScale"], 2);

    // Load works without a node. Each animation is judged by itself: an unknown track name, or a
    // scale key with a time but only one value, drops that animation and keeps "ok".
    SkeletonAnimation bad;
    bad.Load(Json::parse(R"({ "animations": {
        "ok":   { "tracks": { "alpha": [[0, 1], [1, 0]] } },
        "typo": { "tracks": { "scael": [[0, 1, 1]] } },
        "half": { "tracks": { "scale": [[0, 1]] } } } })"));
    EXPECT_TRUE(bad.HasAnimation("ok"));
    EXPECT_FALSE(bad.HasAnimation("typo"));
    EXPECT_FALSE(bad.HasAnimation("half"));
    EXPECT_TRUE(Logged("scael"));
    EXPECT_TRUE(Logged("\"half\""));

    anim->SetAnimation(0, "missing", false);
    EXPECT_TRUE(Logged("no animation \"missing\""));
    // An unknown name is logged and leaves the current animation playing.
    EXPECT_EQ(anim->CurrentAnimation(0), "idle");
}

TEST_F(AnimTest, SpriteKeysStepOnTheTargetImage) {
    // The pictures must exist as files before the animation asks for them, because its keys name
    // them by resource path.
    for (const char* name : {"a", "b"}) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
        std::filesystem::create_directories(res.path() / "Atlas/fx");
        ASSERT_EQ(IMG_SavePNG(s, (res.path() / "Atlas/fx" / (std::string(name) + ".png")).string().c_str()),
                  0);
        SDL_FreeSurface(s);
    }
    Node* n = Make(R"({ "name": "Flash", "components": [ { "type": "Image" }, { "type": "SkeletonAnimation",
        "animations": { "flash": { "duration": 1,
            "tracks": { "sprite": [[0, "Atlas/fx/a"], [0.5, "Atlas/fx/b"]] } } } } ] })");
    auto* image = n->GetComponent<Image>();
    anim->SetAnimation(0, "flash", true);
    // The first key is applied inside SetAnimation, before any frame runs.
    ASSERT_NE(image->sprite, nullptr);
    EXPECT_EQ(image->sprite->path, "Atlas/fx/a");
    // Sprites cannot be blended, so a key holds until the next: the first picture at frame 29, the
    // second at 31, and the first again at 61, after the wrap at 60.
    Frames(29);
    EXPECT_EQ(image->sprite->path, "Atlas/fx/a");
    Frames(2);
    EXPECT_EQ(image->sprite->path, "Atlas/fx/b");
    Frames(30);  // wrapped
    EXPECT_EQ(image->sprite->path, "Atlas/fx/a");
}

TEST_F(AnimTest, AlphaGroupsMultiplyUpTheTree) {
    Node* root = Node::Create("root");
    Node* child = Node::Create("child", root);
    // Without any group the result is 1, which leaves the alpha unchanged when multiplied.
    EXPECT_EQ(AlphaGroup::Effective(child), 1);
    root->AddComponent<AlphaGroup>()->alpha = 0.5f;
    auto* own = child->AddComponent<AlphaGroup>();
    own->alpha = 0.5f;
    EXPECT_FLOAT_EQ(AlphaGroup::Effective(child), 0.25f);
    EXPECT_FLOAT_EQ(AlphaGroup::Effective(root), 0.5f);
    // A group that is switched off counts as 1, so only the root's 0.5 is left.
    own->SetEnabled(false);
    EXPECT_FLOAT_EQ(AlphaGroup::Effective(child), 0.5f);
}

}  // namespace
