#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/core/sprite.h"
#include "engine/core/template.h"
#include "media_fixture.h"

using namespace eng;

namespace {

// A mono 16-bit sine tone as a WAV file.
void WriteWav(const std::filesystem::path& file, float seconds, int rate = 22050) {
    std::filesystem::create_directories(file.parent_path());
    uint32_t samples = uint32_t(seconds * rate), bytes = samples * 2;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8);
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    out.write("data", 4), u32(bytes);
    for (uint32_t i = 0; i < samples; ++i) u16(uint16_t(int16_t(8000 * std::sin(i * 0.06))));
}

// Runs each test twice: with the dummy device open, and silent (no device at all).
class AudioTest : public mediatest::MediaTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        MediaTest::SetUp();
        auto music = res.path() / "Music";
        WriteWav(music / "beep.wav", 0.5f);
        WriteWav(music / "long.wav", 3.0f);
        std::filesystem::copy_file(std::filesystem::path(__FILE__).parent_path() / "data/tone.ogg",
                                   music / "tone.ogg");
        res.Write("Music/bad.wav", "not a sound");
        if (GetParam()) {
            options.headless = true;
            options.audioUnheard = true;
            ASSERT_TRUE(audio::Init(options)) << "the dummy audio driver should open";
        }
        ASSERT_EQ(audio::deviceOpen(), GetParam());
        source = Node::Create("speaker")->AddComponent<AudioSource>();
    }
    AudioSource* source = nullptr;
};

// Volumes of the channels that are sounding now.
std::vector<int> SoundingVolumes() {
    std::vector<int> v;
    for (int ch = 0; ch < audio::channelCount(); ++ch)
        if (Mix_Playing(ch)) v.push_back(Mix_Volume(ch, -1));
    std::sort(v.begin(), v.end());
    return v;
}

TEST_P(AudioTest, LoadsClipsByPathCachedAndNullWhenMissing) {
    struct Case {
        const char* path;
        float seconds;
    } cases[] = {{"Music/beep", 0.5f}, {"Music/tone", 0.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ClipPtr clip = Resources::LoadClip(c.path);
        ASSERT_NE(clip, nullptr);
        EXPECT_NEAR(clip->lengthSeconds, c.seconds, 0.01f);
        EXPECT_EQ(clip->path, c.path);
        EXPECT_EQ(clip->chunk != nullptr, GetParam());
        EXPECT_EQ(Resources::LoadClip(c.path), clip);
        Resources::ClearCache();  // audio's clip cache goes too: the next load is a new clip
        EXPECT_NE(Resources::LoadClip(c.path), clip);
    }
    EXPECT_EQ(Resources::LoadClip("Music/none"), nullptr);
    EXPECT_EQ(Resources::LoadClip("Music/bad"), nullptr);
    EXPECT_TRUE(Logged("bad.wav"));
    source->clip = Resources::LoadClip("Music/none");
    source->Play();
    source->PlayOneShot(nullptr);
    EXPECT_FALSE(source->isPlaying());
}

TEST_P(AudioTest, PlayPauseUnPauseStopByGameTime) {
    source->clip = Resources::LoadClip("Music/beep");  // 0.5 s
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    Frames(15);
    EXPECT_NEAR(source->time(), 0.25f, 0.01f);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    Frames(60);  // time spent paused does not count
    EXPECT_NEAR(source->time(), 0.25f, 0.01f);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    Frames(12);
    EXPECT_TRUE(source->isPlaying());
    Frames(6);
    EXPECT_FALSE(source->isPlaying());  // played to its end
    source->Pause();                    // nothing to pause
    EXPECT_FALSE(source->isPaused());

    source->Play();
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    source->UnPause();  // a stopped source stays stopped
    EXPECT_FALSE(source->isPlaying());

    source->loop = true;
    source->Play();
    Frames(100);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_LT(source->time(), 0.5f);
    source->SetMute(true);  // muted sources keep playing
    Frames(5);
    EXPECT_TRUE(source->isPlaying());
}

TEST_P(AudioTest, TemplateKeysRoundTripAndPlayOnAwake) {
    Json props = {{"type", "AudioSource"}, {"clip", "Music/beep"}, {"loop", true},
                  {"volume", 0.25},        {"mute", true},         {"playOnAwake", true}};
    Node* n = InstantiateJson(Json{{"name", "bgm"}, {"components", Json::array({props})}}, nullptr, "test");
    auto* src = n->GetComponent<AudioSource>();
    ASSERT_NE(src, nullptr);
    EXPECT_TRUE(src->isPlaying());
    Json saved;
    src->Save(saved);
    saved["type"] = "AudioSource";
    EXPECT_EQ(saved, props);
    n->SetActive(false);  // disabling stops it; enabling plays it again
    EXPECT_FALSE(src->isPlaying());
    n->SetActive(true);
    EXPECT_TRUE(src->isPlaying());

    AudioSource missing;
    missing.Load({{"clip", "Music/none"}});
    Json kept;
    missing.Save(kept);
    EXPECT_EQ(kept["clip"], "Music/none");
    EXPECT_FALSE(kept["playOnAwake"].get<bool>());
}

// A long clip (the game's menu music) streams from its file: nothing decoded up front, one
// stream that a one-shot of the same clip does not start twice, and the play state by game time.
TEST_P(AudioTest, LongClipsStreamFromTheirFile) {
    std::filesystem::copy_file(std::filesystem::path(FIZZ_RESOURCES_DIR) / "Music/main.ogg",
                               res.path() / "Music/song.ogg");
    ClipPtr clip = Resources::LoadClip("Music/song");
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->lengthSeconds, 10.0f);
    EXPECT_EQ(clip->chunk, nullptr);
    EXPECT_EQ(clip->music != nullptr, GetParam());
    source->clip = clip;
    source->loop = true;
    source->SetVolume(0.5f);
    source->Play();
    source->PlayOneShot(clip);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(Mix_PlayingMusic() != 0, GetParam());
    EXPECT_TRUE(SoundingVolumes().empty());  // no channel: the one-shot did not start it again
    if (GetParam()) {
        EXPECT_EQ(Mix_VolumeMusic(-1), 64);
    }
    source->Pause();
    EXPECT_EQ(Mix_PausedMusic() != 0, GetParam());
    source->UnPause();
    Frames(30);
    EXPECT_NEAR(source->time(), 0.5f, 0.01f);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

INSTANTIATE_TEST_SUITE_P(DeviceAndSilent, AudioTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Device" : "Silent"; });

// On the device: channel volumes follow mute and volume; Stop leaves one-shots to play out.
class AudioDeviceTest : public AudioTest {};

TEST_P(AudioDeviceTest, MuteAndStopActOnTheChannels) {
    ClipPtr clip = Resources::LoadClip("Music/long");  // long enough to outlast the test in real time
    source->clip = clip;
    source->SetVolume(0.5f);
    source->Play();
    source->PlayOneShot(clip, 0.5f);
    EXPECT_EQ(SoundingVolumes(), (std::vector<int>{32, 64}));
    source->SetMute(true);
    source->PlayOneShot(clip);
    EXPECT_EQ(SoundingVolumes(), (std::vector<int>{0, 0, 0}));
    source->SetMute(false);
    EXPECT_EQ(SoundingVolumes(), (std::vector<int>{32, 64, 64}));
    source->Stop();  // the main clip only
    EXPECT_EQ(SoundingVolumes(), (std::vector<int>{32, 64}));

    // A channel another source took over is not stopped by the first one.
    auto* other = Node::Create("other")->AddComponent<AudioSource>();
    other->clip = clip;
    other->Play();
    source->Stop();
    EXPECT_EQ(SoundingVolumes().size(), 3u);

    Node::Destroy(source->node());  // destroying cuts its one-shots
    Frames(1);
    EXPECT_EQ(SoundingVolumes(), (std::vector<int>{128}));
}

INSTANTIATE_TEST_SUITE_P(Device, AudioDeviceTest, ::testing::Values(true));

}  // namespace
