/*
 * Exercises AudioSystem, a service of named players that are child nodes of one helper node, each
 * of class MUSIC or SOUND. The first call to the service builds the helper and the default
 * players, so no test sets it up by hand. Each class has a switch, kept in eng::Prefs, where true
 * means silenced; it reaches the players as their mute flag, both when it is flipped and when a
 * clip is played. A single player can also be muted by itself, which leaves the switch alone.
 */
#include "presentation/audio_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/audio/audio_source.h"
#include "engine/core/node.h"
#include "engine/core/prefs.h"
#include "engine/core/scene.h"
#include "pres_support.h"
#include "support/temp_dir.h"

namespace {

using namespace pres_test;

class AudioSystemTest : public PresentationTest {};

TEST_F(AudioSystemTest, SetUpMakesTheNineDefaultPlayersUnderAPersistentHelper) {
    LogCapture log;
    // This first call is what wakes the service, so the log capture has to be in place before it.
    EXPECT_FALSE(AudioSystem::GetAudioState(AudioType::MUSIC));
    EXPECT_EQ(log.Matching("Awake"), std::vector<std::string>{InfoLine("AudioSystem Awake")});
    eng::Node* helper = eng::SceneManager::FindNode("AudioHelper");
    ASSERT_NE(helper, nullptr);
    EXPECT_TRUE(helper->persistent());
    ASSERT_EQ(AudioSystem::audios().size(), 9u);
    for (const char* name : {"BACK", "FORE"})
        EXPECT_EQ(AudioSystem::FindPlayer(name)->audioType(), AudioType::MUSIC);
    for (const char* name : {"GUI", "FUI", "USER", "FUSER", "SCENE", "NPC", "MONSTER"}) {
        auto player = AudioSystem::FindPlayer(name);
        ASSERT_NE(player, nullptr) << name;
        EXPECT_EQ(player->audioType(), AudioType::SOUND);
        EXPECT_EQ(player->node()->name(), std::string(name) + "_AudioPlayer");
        EXPECT_EQ(player->node()->parent(), helper);
        EXPECT_FALSE(player->audio()->playOnAwake);
    }
}

TEST_F(AudioSystemTest, SwitchesSurviveARestart) {
    EXPECT_FALSE(AudioSystem::GetAudioState(AudioType::MUSIC));
    EXPECT_FALSE(AudioSystem::GetAudioState(AudioType::SOUND));
    // Returns the new state: from false to true, which silences the class.
    EXPECT_TRUE(AudioSystem::SwitchAudioState(AudioType::MUSIC));
    // The file is read directly, since asking Prefs would not prove that anything had reached the
    // disk.
    std::ifstream file(eng::Prefs::FilePath());
    std::string text((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(text.find("\"music\""), std::string::npos);  // flushed at once

    // A new run over the same data folder: the store and the service start afresh.
    eng::Engine::Shutdown();
    // Drops the values held in memory, so the 1 read below can only have come from the file.
    eng::Prefs::Reload();
    eng::EngineOptions o;
    // It must be the same folder as before, or the new run would find no saved switches.
    o.dataDir = data_.path();
    eng::Engine::InitForTests(o);
    EXPECT_EQ(eng::Prefs::GetInt("music"), 1);
    EXPECT_TRUE(AudioSystem::GetAudioState(AudioType::MUSIC));
    EXPECT_FALSE(AudioSystem::GetAudioState(AudioType::SOUND));
    EXPECT_TRUE(AudioSystem::FindPlayer("BACK")->audio() != nullptr);
    EXPECT_FALSE(AudioSystem::SwitchAudioState(AudioType::MUSIC));
    EXPECT_EQ(eng::Prefs::GetInt("music"), 0);
}

TEST_F(AudioSystemTest, SwitchingAClassMutesOnlyItsPlayers) {
    EXPECT_TRUE(AudioSystem::SwitchAudioState(AudioType::SOUND));
    for (const auto& [name, player] : AudioSystem::audios())
        EXPECT_EQ(player->audio()->mute(), player->audioType() == AudioType::SOUND) << name;
    EXPECT_FALSE(AudioSystem::SwitchAudioState(AudioType::SOUND));
    for (const auto& [name, player] : AudioSystem::audios()) EXPECT_FALSE(player->audio()->mute()) << name;
}

TEST_F(AudioSystemTest, PlayAppliesTheSwitchAndTheLoopFlag) {
    AudioSystem::SwitchAudioState(AudioType::SOUND);
    eng::AudioSource* gui = AudioSystem::GetAudioSource("GUI");
    // Unmuted by hand while the class switch is on, so the mute seen after Play must have been set
    // by Play itself.
    gui->SetMute(false);
    AudioSystem::Play("GUI", "click");
    EXPECT_TRUE(gui->mute());
    EXPECT_FALSE(gui->loop);
    // BACK belongs to MUSIC, whose switch is off, so it stays audible. Looping is off unless asked
    // for, as the GUI click above shows.
    AudioSystem::Play("BACK", "main", true, 0.5f);
    eng::AudioSource* back = AudioSystem::GetAudioSource("BACK");
    EXPECT_FALSE(back->mute());
    EXPECT_TRUE(back->loop);
    EXPECT_EQ(back->volume(), 0.5f);
}

// The browser fetches the music after the menu opens: a looping clip asked for while its file is
// on its way plays once the file comes, unless its player was given something else since.
TEST_F(AudioSystemTest, ALoopingClipOnItsWayPlaysWhenItsFileComes) {
    testsupport::TempDir res;
    // The folder is left empty, so neither clip can be loaded when Play is called; Expect marks
    // them as on their way rather than missing.
    std::filesystem::create_directories(res.path() / "Music");
    eng::Resources::SetRoot(res.path());
    const auto music = std::filesystem::path(FIZZ_RESOURCES_DIR) / "Music";
    eng::AudioSource* back = AudioSystem::GetAudioSource("BACK");
    eng::AudioSource* fore = AudioSystem::GetAudioSource("FORE");
    for (const char* file : {"Music/main.ogg", "Music/game.ogg"}) eng::Resources::Expect(file, {});

    AudioSystem::Play("BACK", "main", true, 0.7f);
    AudioSystem::Play("FORE", "game", true);
    AudioSystem::Play("FORE", "click");  // given something else: the late game music is dropped
    EXPECT_EQ(back->clip, nullptr);
    Frames(3);
    EXPECT_EQ(back->clip, nullptr) << "still on its way";

    for (const char* name : {"main.ogg", "game.ogg"}) {
        // The file has to be in place before Arrived is called, because the waiting player loads
        // it from there.
        std::filesystem::copy_file(music / name, res.path() / "Music" / name);
        eng::Resources::Arrived(std::string("Music/") + name);
    }
    Frames(2);
    ASSERT_NE(back->clip, nullptr);
    EXPECT_EQ(back->clip->name, "main");
    // The loop flag and the volume given to Play are kept through the wait and applied with the
    // clip.
    EXPECT_TRUE(back->loop);
    EXPECT_EQ(back->volume(), 0.7f);
    EXPECT_TRUE(fore->clip == nullptr || fore->clip->name != "game");
    // Put back before `res` goes out of scope, so that teardown does not run with the root on the
    // temporary folder.
    eng::Resources::SetRoot(FIZZ_RESOURCES_DIR);
}

TEST_F(AudioSystemTest, AddingAnExistingPlayerKeepsItAsItIs) {
    auto back = AudioSystem::FindPlayer("BACK");
    LogCapture log;
    // The existing player is returned and the SOUND passed here is ignored, with an info line as
    // the sole sign of it.
    EXPECT_EQ(AudioSystem::AddAudioPlayer("BACK", AudioType::SOUND), back);
    EXPECT_EQ(back->audioType(), AudioType::MUSIC);
    EXPECT_EQ(log.lines, std::vector<std::string>{InfoLine("BACK播放器已存在，无需重复添加！")});

    auto extra = AudioSystem::AddAudioPlayer(AudioAttribute{"EXTRA", AudioType::MUSIC});
    EXPECT_EQ(extra->node()->name(), "EXTRA_AudioPlayer");
    // A handle turns false once its node is destroyed, where a raw pointer would be left dangling
    // and could not be tested.
    eng::Handle<eng::Node> node = extra->node()->handle();
    AudioSystem::RemoveAudioPlayer("EXTRA");
    AudioSystem::RemoveAudioPlayer("EXTRA");  // unknown: nothing
    EXPECT_FALSE(node);
    EXPECT_EQ(AudioSystem::FindPlayer("EXTRA"), nullptr);
}

TEST_F(AudioSystemTest, UnknownPlayersFailWithTheirMessages) {
    // Returns the text of a runtime_error, or "no failure" if the call came back normally. An
    // exception of another kind passes through and fails the test.
    auto message = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    EXPECT_EQ(message([] { AudioSystem::MuteOn("NOPE"); }), "NOPE不存在");
    EXPECT_EQ(message([] { AudioSystem::MuteOff("NOPE"); }), "NOPE不存在");
    EXPECT_EQ(message([] { AudioSystem::GetAudioSource("NOPE"); }), "没有这个NOPE播放器");
    // Play reports an unknown player with the same text as GetAudioSource, while the two mute
    // calls share another.
    EXPECT_EQ(message([] { AudioSystem::Play("NOPE", "click"); }), "没有这个NOPE播放器");

    AudioSystem::MuteOn("USER");
    EXPECT_TRUE(AudioSystem::GetAudioSource("USER")->mute());
    EXPECT_FALSE(AudioSystem::GetAudioState(AudioType::SOUND));  // the switch is untouched
    AudioSystem::Clear();
    // Reading the table does not build the players again, so it stays empty after Clear.
    EXPECT_TRUE(AudioSystem::audios().empty());
}

}  // namespace
