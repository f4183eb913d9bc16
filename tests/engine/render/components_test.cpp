// Template properties round-trip through Save → Load (cloning relies on it), and particles live
// and die on time.
#include "engine/core/component.h"
#include "engine/render/particles.h"
#include "engine/render/register.h"
#include "engine/ui/text.h"
#include "render_fixture.h"

using namespace eng;
using namespace fizz_test;

namespace {
// Every key of `want` is in `got` with the same value (numbers compared as floats).
void ExpectSubset(const Json& want, const Json& got, const std::string& where) {
    for (auto& [k, v] : want.items()) {
        // The type picks the class in the registry and is not a property, so Save need not write
        // it.
        if (k == "type") continue;
        // A missing key has to end the function, because indexing a const JSON object with a key
        // it does not have is undefined.
        ASSERT_TRUE(got.contains(k)) << where << ": " << k << " not saved";
        const Json& g = got[k];
        // JSON numbers are doubles while components hold floats: 6.4 comes back as the nearest
        // float, which is not equal to the double 6.4.
        if (v.is_number()) {
            EXPECT_FLOAT_EQ(v.get<float>(), g.get<float>()) << where << "." << k;
        } else if (v.is_array() && v.size() == g.size()) {
            // Numbers directly inside the array get the float comparison; nested arrays, such as
            // the points of "positions", are compared exactly. An array of another length skips
            // this loop and fails in the last branch.
            for (size_t i = 0; i < v.size(); ++i) {
                if (v[i].is_number())
                    EXPECT_FLOAT_EQ(v[i].get<float>(), g[i].get<float>())
                        << where << "." << k << "[" << i << "]";
                else
                    EXPECT_EQ(v[i], g[i]) << where << "." << k;
            }
        } else {
            EXPECT_EQ(v, g) << where << "." << k;
        }
    }
}
}  // namespace

TEST_F(RenderTest, EveryComponentSavesWhatItLoads) {
    WritePng("Atlas/ui/star", 4, 4, kWhite);
    // New properties belong in these entries: a key that is not listed gets no check that Load's
    // value reaches Save.
    const char* entries[] = {
        R"({ "type": "Camera", "orthographicSize": 6.4, "depth": 1, "clear": "depth", "background": [0.5, 0.25, 0, 1],
             "culling": ["UI"], "target": { "name": "T", "size": [32, 16] } })",
        R"({ "type": "Canvas", "mode": "screen", "overrideSorting": true, "sortingOrder": 7, "sortingLayerID": 2,
             "referenceResolution": [720, 1280], "match": 1, "camera": "UICam" })",
        R"({ "type": "Image", "sprite": "Atlas/ui/star", "color": [1, 0.5, 0.25, 0.75], "raycastTarget": false,
             "imageType": "filled", "fillMethod": "vertical", "fillOrigin": 1, "fillAmount": 0.3,
             "fillClockwise": false, "preserveAspect": true, "fillCenter": false })",
        R"({ "type": "RawImage", "texture": "Atlas/ui/star", "renderTexture": "T", "uvRect": [0.25, 0, 2, 1],
             "color": [1, 1, 1, 0.5] })",
        R"({ "type": "Text", "text": "Hi\nthere", "size": 48, "font": "Fonts/Title", "alignment": "LowerRight",
             "outline": true, "outlineColor": [1, 0, 0, 1], "outlineWidth": 3, "shadow": true,
             "shadowColor": [0, 0, 1, 0.5], "shadowOffset": [3, -4], "bestFit": true, "minSize": 12, "wrap": true,
             "color": [0, 1, 0, 1], "raycastTarget": true })",
        R"({ "type": "Button", "interactable": false, "transition": "none", "normalColor": [0.9, 0.9, 0.9, 1],
             "pressedColor": [0.5, 0.5, 0.5, 1], "disabledColor": [0.1, 0.1, 0.1, 0.5], "pressedScale": 0.9,
             "target": "Icon" })",
        R"({ "type": "ScrollView", "content": "V/C", "viewport": "V", "vertical": false, "horizontal": true,
             "movementType": "clamped", "elasticity": 0.2, "inertia": false, "decelerationRate": 0.5 })",
        R"({ "type": "EventSystem", "dragThreshold": 8 })",
        R"({ "type": "LineRenderer", "positions": [[0, 0, 0], [1, 2, 0]], "useWorldSpace": false,
             "startWidth": 0.2, "endWidth": 0.05, "startColor": [1, 0, 0, 1], "endColor": [0, 0, 1, 0],
             "numCornerVertices": 2, "numCapVertices": 3, "loop": true, "sortingLayerID": 1, "sortingOrder": 4 })",
        R"({ "type": "ParticleEffect", "sprite": "Atlas/ui/star", "rate": 5, "burst": 12, "lifetime": 0.5,
             "speed": [2, 4], "direction": 45, "spread": 30, "gravity": -2, "startSize": 0.4, "endSize": 0.1,
             "startColor": [1, 1, 0, 1], "endColor": [1, 0, 0, 0], "duration": 2, "loop": false,
             "playOnAwake": false, "maxParticles": 50, "worldSpace": true, "sortingLayerID": 3, "sortingOrder": 9 })",
    };
    for (const char* text : entries) {
        Json in = Json::parse(text);
        std::string type = in["type"];
        SCOPED_TRACE(type);
        ASSERT_TRUE(ComponentRegistry::Has(type));
        auto a = ComponentRegistry::Create(type);
        a->Load(in);
        Json saved;
        a->Save(saved);
        // Allows extra keys in `saved`, since Save may also write properties that the entry leaves
        // out.
        ExpectSubset(in, saved, type);
        auto b = ComponentRegistry::Create(type);
        b->Load(saved);
        Json again;
        b->Save(again);
        // The second round has to match exactly. It catches a key that Save writes in a form Load
        // does not read back, including keys that are missing from the entry.
        EXPECT_EQ(saved, again);
    }
    // These two are checked for registration alone and have no entry above.
    for (const char* t : {"GraphicRaycaster", "RectMask2D"}) EXPECT_TRUE(ComponentRegistry::Has(t)) << t;
}

TEST_F(RenderTest, ClonedUiKeepsItsLook) {
    Node* ui = Build(R"({ "name": "UI", "components": [ { "type": "Canvas", "mode": "screen" } ],
        "children": [ { "name": "Label", "rect": { "size": [300, 100] },
          "components": [ { "type": "Text", "text": "x", "size": 40 } ] } ] })");
    // The text is changed after loading, so a clone made from the original template would show "x"
    // and fail.
    ui->Find("Label")->GetComponent<Text>()->SetText("changed in code");
    Node* copy = ui->Find("Label")->Clone(ui);
    EXPECT_EQ(copy->GetComponent<Text>()->text(), "changed in code");
    EXPECT_FLOAT_EQ(copy->GetComponent<Text>()->fontSize, 40);
}

TEST_F(RenderTest, ParticlesBurstFallAndFinish) {
    Node* n = Build(R"({ "name": "Pop", "components": [ { "type": "ParticleEffect", "burst": 15, "rate": 0,
        "lifetime": 0.5, "speed": [1, 1], "direction": 90, "spread": 0, "gravity": -10, "loop": false,
        "duration": 0.1, "startSize": 0.5, "endSize": 0 } ] })");
    auto* fx = n->GetComponent<ParticleEffect>();
    EXPECT_TRUE(fx->isPlaying());  // played on awake
    // No frame has run yet, so the whole burst must be out as soon as the effect starts.
    EXPECT_EQ(fx->particleCount(), 15);
    Frames(30);  // half a second: all gone
    EXPECT_EQ(fx->particleCount(), 0);
    // The effect does not loop and its 0.1 s duration is long over, so once the last particle is
    // gone it must stop by itself.
    EXPECT_FALSE(fx->isPlaying());

    // Looping emission at a rate, capped, and Stop lets the live ones finish.
    fx->loop = true;
    fx->burst = 0;
    // At 600 per second, six frames (0.1 s) would emit 60 particles. The cap holds the count at
    // 20, and with a lifetime of 1 s none has died yet.
    fx->rate = 600;
    fx->maxParticles = 20;
    fx->lifetime = 1;
    // The effect has finished by now, so this also checks that it can be started again with
    // changed settings.
    fx->Play();
    Frames(6);
    EXPECT_EQ(fx->particleCount(), 20);
    // Stop ends the emission but keeps live particles, so the effect still counts as playing until
    // they are gone.
    fx->Stop();
    EXPECT_TRUE(fx->isPlaying());
    // 70 frames are about 1.17 s, longer than the 1 s lifetime, so even the youngest particle has
    // expired.
    Frames(70);
    EXPECT_EQ(fx->particleCount(), 0);
    EXPECT_FALSE(fx->isPlaying());
}
