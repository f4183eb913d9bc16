#pragma once
// AudioSystem: the game's sound service. It keeps named players, each an AudioSource on a node of
// its own under the persistent node "AudioHelper", in two classes, music and sound, with one
// on/off switch per class held in the preferences store ("music" and "sound": 1 = off).
//
//   AudioSystem::Play("BACK", "main", true);     // Music/main, looping, on the music player
//   AudioSystem::Play("USER", "bomb");           // Music/bomb on a sound player
//   bool musicOff = AudioSystem::SwitchAudioState(AudioType::MUSIC);
//
// Set up on first use: "AudioSystem Awake", the helper node, the nine default players ("BACK" and
// "FORE" music, the rest sound), then the switches are read. Every Play applies its class's switch.
//
// A clip played by name is heard twice at the same moment: as the player's clip and as a one-shot
// on top (a looping clip is doubled on its first pass only). The music is the exception: a long
// clip streams on the mixer's one music stream, so its one-shot is not started a second time. A
// new clip on a player cuts off what that player was playing; players overlap each other.
//
// Unknown player names: MuteOn/MuteOff throw std::runtime_error(name + "不存在"), GetAudioSource
// (and Play, Resume, Stop, Pause, which look the player up the same way) throw
// std::runtime_error("没有这个" + name + "播放器").
#include <map>
#include <memory>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/resources.h"
#include "framework/enum_traits.h"

namespace eng {
class Node;
class Component;
class AudioSource;
}  // namespace eng

enum class AudioType : int { SOUND = 0, MUSIC = 1 };

/// The default players; a player's name is the value's name ("BACK").
enum class AudioName : int {
    BACK = 0,
    FORE = 1,
    GUI = 2,
    FUI = 3,
    USER = 4,
    FUSER = 5,
    SCENE = 6,
    NPC = 7,
    MONSTER = 8
};

template <>
struct EnumTraits<AudioType> {
    using E = AudioType;
    static constexpr EnumEntry<E> entries[] = {FIZZ_ENUM_ENTRY(E, SOUND), FIZZ_ENUM_ENTRY(E, MUSIC)};
};
template <>
struct EnumTraits<AudioName> {
    using E = AudioName;
    static constexpr EnumEntry<E> entries[] = {
        FIZZ_ENUM_ENTRY(E, BACK),  FIZZ_ENUM_ENTRY(E, FORE), FIZZ_ENUM_ENTRY(E, GUI),
        FIZZ_ENUM_ENTRY(E, FUI),   FIZZ_ENUM_ENTRY(E, USER), FIZZ_ENUM_ENTRY(E, FUSER),
        FIZZ_ENUM_ENTRY(E, SCENE), FIZZ_ENUM_ENTRY(E, NPC),  FIZZ_ENUM_ENTRY(E, MONSTER)};
};

struct AudioAttribute {
    std::string name;
    AudioType type = AudioType::SOUND;
};

/// One named player. Its node and source belong to the "AudioHelper" tree; the fields are fixed.
class AudioPlayer {
  public:
    AudioPlayer(eng::Node* node, eng::AudioSource* audio, AudioType audioType);

    /// The node name + "_AudioPlayer" (null once destroyed).
    eng::Node* node() const { return node_.get(); }
    /// The player's source (null once destroyed).
    eng::AudioSource* audio() const;
    AudioType audioType() const { return audioType_; }

  private:
    eng::Handle<eng::Node> node_;
    eng::Handle<eng::Component> audio_;
    AudioType audioType_;
};

class AudioSystem {
  public:
    using PlayerPtr = std::shared_ptr<AudioPlayer>;

    /// Prefix of every clip's resource path.
    static constexpr const char* AudioPath = "Music/";

    /// Nothing: the service sets itself up on first use.
    static void Init();

    /// Plays the clip "Music/" + clipPath on the player (see the class comment).
    static void Play(const std::string& audioPlayerName, const std::string& clipPath, bool loop = false,
                     float volume = 1.0f);
    /// Plays a loaded clip: as a one-shot over what the player is playing, or as its clip when it
    /// is silent.
    static void Play(const std::string& audioPlayerName, const eng::ClipPtr& clip, bool loop = false,
                     float volume = 1.0f);

    /// Flips the class's switch, applies it to every player of that class, stores it ("music" or
    /// "sound": 1 off, 0 on) and flushes the store. Returns the new state, true = off.
    static bool SwitchAudioState(AudioType audioType);
    /// True when the class is switched off (false for any other value).
    static bool GetAudioState(AudioType audioType);

    /// The player with that name, made when missing. An existing one is returned unchanged (its
    /// type stays), with the info line "{0}播放器已存在，无需重复添加！".
    static PlayerPtr AddAudioPlayer(const std::string& name, AudioType audioType = AudioType::SOUND);
    static PlayerPtr AddAudioPlayer(const AudioAttribute& audioAttribute);
    /// Destroys the player's node and forgets it; nothing for an unknown name.
    static void RemoveAudioPlayer(const std::string& name);
    /// Whether the player's class is switched off.
    static bool IsMute(const AudioPlayer& audioPlayer);

    static void Resume(const std::string& audioPlayerName);
    static void Stop(const std::string& audioPlayerName);
    static void Pause(const std::string& audioPlayerName);
    /// Mutes or unmutes one player's source, leaving the switches alone.
    static void MuteOn(const std::string& audioName);
    static void MuteOff(const std::string& audioName);
    static eng::AudioSource* GetAudioSource(const std::string& audioPlayerName);
    /// The player with that name, or null.
    static PlayerPtr FindPlayer(const std::string& name);
    static const std::map<std::string, PlayerPtr>& audios();

    /// Makes the default players of CCConfig::DefaultAudios (part of set-up).
    static void CreateDefaultAudios();
    /// Destroys every player's node and empties the table.
    static void Clear();
};
