/*
 * Plays, stops and mutes clips on named players, all working on one shared state that S() builds
 * when first needed. A play request finds its source in the player table, takes on the mute switch
 * of its class, then loads and starts the clip. A looping clip whose file has not arrived is noted
 * in a second table, which a component on the helper node checks on every Update. Stopping or
 * removing the player, or starting something else on it, drops that note.
 */
#include "presentation/audio_system.h"

#include <stdexcept>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/prefs.h"
#include "engine/core/resources.h"
#include "framework/cc_config.h"
#include "framework/cc_log.h"
#include "framework/cs_extensions.h"

namespace {

// A looping clip asked for while its file is still on its way (the browser fetches the music
// after the menu opens): played on its player once the file comes, unless the player was given
// something else since.
struct LatePlay {
    std::string file, clipPath;
    float volume = 1.0f;
};

struct AudioState {
    bool ready = false;
    bool muteMusic = false;
    bool muteSound = false;
    eng::Handle<eng::Node> helper;
    std::map<std::string, AudioSystem::PlayerPtr> audios;
    std::map<std::string, LatePlay> late;  // by player
};

AudioState& Raw();

// Plays each late clip whose file has come.
class LateClips : public eng::Component {
  public:
    void Update() override {
        auto& late = Raw().late;
        for (auto it = late.begin(); it != late.end();) {
            if (eng::Resources::FindExpected(it->second.file)) {
                ++it;
                continue;
            }
            // Copied before the erase, which frees both strings. The entry has to go first because
            // Play edits the same table: it erases this player's entry and may add a new one, and
            // map iterators to other entries survive that.
            const std::string player = it->first;
            const LatePlay play = it->second;
            it = late.erase(it);
            AudioSystem::Play(player, play.clipPath, true, play.volume);
        }
    }
};

AudioState& Raw() {
    return eng::RunState<AudioState>();
}

// Set up on first use, and again when the engine was restarted under us (the helper is gone).
AudioState& S() {
    AudioState& s = Raw();
    if (s.ready && s.helper) return s;
    s = AudioState{};
    s.ready = true;
    CCLog::I("AudioSystem Awake");
    eng::Node* helper = eng::Node::Create("AudioHelper");
    helper->DontDestroyOnLoad();
    helper->AddComponent<LateClips>()->SetTypeName("LateClips");
    // Has to be set, like `ready`, before the default players are made: AddAudioPlayer calls S()
    // again, and without both the set-up would start over without end.
    s.helper = helper->handle();
    AudioSystem::CreateDefaultAudios();
    // Only a stored 1 means off; any other number leaves the class audible.
    s.muteSound = eng::Prefs::GetInt(std::string(CCConfig::KEY_FOR_SOUND)) == 1;
    s.muteMusic = eng::Prefs::GetInt(std::string(CCConfig::KEY_FOR_MUSIC)) == 1;
    return s;
}

// A looping clip whose file is on its way is played when it comes.
void WaitForLateClip(const std::string& player, const std::string& clipPath, float volume) {
    // The first extension still expected wins, .ogg before .wav. With neither on its way nothing
    // is noted, and the clip is not tried again.
    for (const char* ext : {".ogg", ".wav"}) {
        const std::string file = AudioSystem::AudioPath + clipPath + ext;
        if (!eng::Resources::FindExpected(file)) continue;
        // Not asked for sooner: the browser lets sound play only after the first touch, which
        // is when the later files start coming.
        S().late[player] = LatePlay{file, clipPath, volume};
        return;
    }
}

// The player's source; throws for a name the table does not hold.
eng::AudioSource* SourceOf(const std::string& name) {
    auto& audios = S().audios;
    auto it = audios.find(name);
    if (it == audios.end()) throw std::runtime_error("没有这个" + name + "播放器");
    eng::AudioSource* source = it->second->audio();
    if (!source) throw std::runtime_error("没有这个" + name + "播放器");
    return source;
}

}  // namespace

AudioPlayer::AudioPlayer(eng::Node* node, eng::AudioSource* audio, AudioType audioType)
    : node_(node ? node->handle() : eng::Handle<eng::Node>()),
      audio_(audio ? audio->handle() : eng::Handle<eng::Component>()),
      audioType_(audioType) {}

eng::AudioSource* AudioPlayer::audio() const {
    return static_cast<eng::AudioSource*>(audio_.get());
}

void AudioSystem::Init() {}

void AudioSystem::Play(const std::string& audioPlayerName, const std::string& clipPath, bool loop,
                       float volume) {
    eng::AudioSource* source = SourceOf(audioPlayerName);
    // The class's switch is applied afresh, so an earlier MuteOn or MuteOff on this player ends
    // here. at() cannot miss, since SourceOf has just found the name.
    source->SetMute(IsMute(*S().audios.at(audioPlayerName)));
    source->loop = loop;
    source->Stop();
    source->clip = nullptr;
    // Must come before WaitForLateClip, which may note the new request under the same name; erased
    // later, that wait would be lost.
    S().late.erase(audioPlayerName);
    eng::ClipPtr clip = eng::Resources::LoadClip(AudioPath + clipPath);
    // A retry from LateClips passes through here too, and is noted again if the other extension is
    // still expected.
    if (!clip && loop) WaitForLateClip(audioPlayerName, clipPath, volume);
    source->clip = clip;
    source->SetVolume(volume);
    source->Play();
    source->PlayOneShot(clip, volume);
}

void AudioSystem::Play(const std::string& audioPlayerName, const eng::ClipPtr& clip, bool loop,
                       float volume) {
    eng::AudioSource* source = SourceOf(audioPlayerName);
    // A loaded clip replaces a pending loop as well; otherwise the late file would cut it off on
    // arrival.
    S().late.erase(audioPlayerName);
    source->SetMute(IsMute(*S().audios.at(audioPlayerName)));
    source->loop = loop;
    if (source->isPlaying()) {
        source->PlayOneShot(clip, volume);
    } else {
        source->clip = clip;
        source->SetVolume(volume);
        source->Play();
    }
}

bool AudioSystem::SwitchAudioState(AudioType audioType) {
    AudioState& s = S();
    // A reference, so the write below changes the shared state. With music on, muteMusic is false:
    // `off` becomes true, the music sources are muted and 1 is stored.
    bool& flag = audioType == AudioType::MUSIC ? s.muteMusic : s.muteSound;
    const bool off = !flag;
    flag = off;
    for (auto& [name, player] : s.audios)
        if (player->audioType() == audioType)
            if (eng::AudioSource* source = player->audio()) source->SetMute(off);
    const auto key = audioType == AudioType::MUSIC ? CCConfig::KEY_FOR_MUSIC : CCConfig::KEY_FOR_SOUND;
    eng::Prefs::SetInt(std::string(key), off ? 1 : 0);
    eng::Prefs::Save();
    return off;
}

bool AudioSystem::GetAudioState(AudioType audioType) {
    AudioState& s = S();
    if (audioType == AudioType::MUSIC) return s.muteMusic;
    if (audioType == AudioType::SOUND) return s.muteSound;
    return false;
}

AudioSystem::PlayerPtr AudioSystem::AddAudioPlayer(const std::string& name, AudioType audioType) {
    AudioState& s = S();
    if (auto it = s.audios.find(name); it != s.audios.end()) {
        std::string line = "{0}播放器已存在，无需重复添加！";
        line.replace(line.find("{0}"), 3, name);
        CCLog::I(line);
        return it->second;
    }
    eng::Node* node = eng::Node::Create(name + "_AudioPlayer", s.helper.get());
    auto* source = node->AddComponent<eng::AudioSource>();
    source->SetTypeName("AudioSource");
    source->playOnAwake = false;
    auto player = std::make_shared<AudioPlayer>(node, source, audioType);
    s.audios[name] = player;
    return player;
}

AudioSystem::PlayerPtr AudioSystem::AddAudioPlayer(const AudioAttribute& audioAttribute) {
    return AddAudioPlayer(audioAttribute.name, audioAttribute.type);
}

void AudioSystem::RemoveAudioPlayer(const std::string& name) {
    AudioState& s = S();
    auto it = s.audios.find(name);
    if (it == s.audios.end()) return;
    if (eng::Node* node = it->second->node()) eng::Node::Destroy(node);
    s.audios.erase(it);
    // A leftover entry would make LateClips call Play for a name no longer in the table, and
    // SourceOf would throw out of its Update.
    s.late.erase(name);
}

bool AudioSystem::IsMute(const AudioPlayer& audioPlayer) {
    return GetAudioState(audioPlayer.audioType() == AudioType::MUSIC ? AudioType::MUSIC : AudioType::SOUND);
}

void AudioSystem::Resume(const std::string& audioPlayerName) {
    SourceOf(audioPlayerName)->UnPause();
}
void AudioSystem::Stop(const std::string& audioPlayerName) {
    SourceOf(audioPlayerName)->Stop();
    // Without this a stopped player would start by itself once its late file came.
    S().late.erase(audioPlayerName);
}
void AudioSystem::Pause(const std::string& audioPlayerName) {
    SourceOf(audioPlayerName)->Pause();
}

// Holds until the next Play on this player or the next SwitchAudioState of its class, as both set
// the mute from the switch.
void AudioSystem::MuteOn(const std::string& audioName) {
    auto player = FindPlayer(audioName);
    if (!player || !player->audio()) throw std::runtime_error(audioName + "不存在");
    player->audio()->SetMute(true);
}

void AudioSystem::MuteOff(const std::string& audioName) {
    auto player = FindPlayer(audioName);
    if (!player || !player->audio()) throw std::runtime_error(audioName + "不存在");
    player->audio()->SetMute(false);
}

eng::AudioSource* AudioSystem::GetAudioSource(const std::string& audioPlayerName) {
    return SourceOf(audioPlayerName);
}

AudioSystem::PlayerPtr AudioSystem::FindPlayer(const std::string& name) {
    auto& audios = S().audios;
    auto it = audios.find(name);
    return it == audios.end() ? nullptr : it->second;
}

const std::map<std::string, AudioSystem::PlayerPtr>& AudioSystem::audios() {
    return S().audios;
}

void AudioSystem::CreateDefaultAudios() {
    // The two lists are read in step, type i for name i, so each name needs a type. A name listed
    // twice gives one player, with the type of its first entry.
    for (size_t i = 0; i < CCConfig::DefaultAudios.size(); ++i)
        AddAudioPlayer(std::string(CCConfig::DefaultAudios[i]),
                       static_cast<AudioType>(CCConfig::DefaultAudioTypes[i]));
}

void AudioSystem::Clear() {
    AudioState& s = S();
    for (auto& [name, player] : s.audios)
        if (eng::Node* node = player->node()) eng::Node::Destroy(node);
    // The helper and `ready` stay, so S() does not make the default players again: playing by name
    // throws until players are added or CreateDefaultAudios is called.
    s.audios.clear();
    s.late.clear();
}
