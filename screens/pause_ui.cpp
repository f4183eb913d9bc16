/*
 * Runs the pause panel: it reports the opening, asks for an interstitial, draws the switches from
 * the current settings and binds the buttons. The settings themselves live in AudioSystem and
 * LevelManager; the panel only flips them and redraws. Closing, the back action and the lesson
 * share one path that resumes the game, while restart and quit report the closing themselves and
 * hand over to CCGame.
 */
#include "screens/pause_ui.h"

#include <string>

#include "engine/core/node.h"
#include "engine/ui/image.h"
#include "framework/cc_config.h"
#include "framework/cc_game.h"
#include "level/level_manager.h"
#include "presentation/audio_system.h"
#include "sdk/sdk_bridger.h"

namespace {

void Report(CCConfig::EventName name) {
    if (SdkBridger* sdk = SdkBridger::GetInstance())
        sdk->PostDesignEvent(CCConfig::EventType::GUI, name, "PauseUI");
}

}  // namespace

void PauseUI::OnFirstUse() {
    Report(CCConfig::EventName::OPEN_GUI);
    if (SdkBridger* sdk = SdkBridger::GetInstance()) sdk->ShowInter(CCConfig::InterTag::GAME_PAUSE);

    eng::Node* music = node()->Find("Music");
    eng::Node* sound = node()->Find("Sound");
    musicBtn_ = music ? music->handle() : eng::Handle<eng::Node>();
    soundBtn_ = sound ? sound->handle() : eng::Handle<eng::Node>();
    eng::Node* hint = node()->Find("Hint");
    hintBtn_ = hint ? hint->handle() : eng::Handle<eng::Node>();
    // Has to follow the handle assignments above, because a switch with an empty handle is not
    // drawn.
    InitAudio();

    if (eng::Node* n = node()->Find("Restart")) AddClickEvent(n, Callback::Of<&PauseUI::Restart>(this));
    if (eng::Node* n = node()->Find("Quit")) AddClickEvent(n, Callback::Of<&PauseUI::ExitGame>(this));
    if (eng::Node* n = node()->Find("Close")) AddClickEvent(n, Callback::Of<&PauseUI::ClosePanel>(this));
    if (music) AddClickEvent(music, Callback::Of<&PauseUI::SwitchMusic>(this));
    if (sound) AddClickEvent(sound, Callback::Of<&PauseUI::SwitchSound>(this));
    if (hint) AddClickEvent(hint, Callback::Of<&PauseUI::SwitchHint>(this));
    if (eng::Node* n = node()->Find("Lesson")) AddClickEvent(n, Callback::Of<&PauseUI::ShowLesson>(this));
    if (eng::Node* n = node()->Find("Motion")) AddClickEvent(n, Callback::Of<&PauseUI::SwitchMotion>(this));
    ShowMotion();
}

void PauseUI::ShowLesson(const Args& args) {
    // The panel closes and the game resumes before the lesson starts, so the lesson begins on a
    // running level. Without a level manager this is the same as "Close".
    ClosePanel(args);
    if (LevelManager* level = LevelManager::GetInstance()) level->StartLesson();
}

void PauseUI::SwitchMotion(const Args& /*args*/) {
    AudioSystem::Play("GUI", "click", false, 1.0f);
    LevelManager::SetReducedMotion(!LevelManager::ReducedMotion());
    ShowMotion();
}

void PauseUI::ShowMotion() {
    // Reads the setting back rather than taking it as an argument, so first use and each toggle
    // draw the tick the same way.
    if (eng::Node* tick = node()->Find("Motion/Tick")) tick->SetActive(LevelManager::ReducedMotion());
}

void PauseUI::ShowSwitch(eng::Node* button, bool muted, const char* normal, const char* off) {
    if (!button) return;
    if (auto* image = button->GetComponent<eng::Image>()) image->SetSprite(muted ? off : normal);
}

// The audio states are true when muted, but the hint setting is true when enabled, hence the
// negation. With music muted and hints enabled, this draws MusicOffSprite and HintSprite.
void PauseUI::InitAudio() {
    ShowSwitch(musicBtn_.get(), AudioSystem::GetAudioState(AudioType::MUSIC), MusicSprite, MusicOffSprite);
    ShowSwitch(soundBtn_.get(), AudioSystem::GetAudioState(AudioType::SOUND), SoundSprite, SoundOffSprite);
    ShowSwitch(hintBtn_.get(), !LevelManager::HintEnabled(), HintSprite, HintOffSprite);
}

void PauseUI::SwitchMusic(const Args& /*args*/) {
    // The switch call's result is drawn directly as the muted flag, so no second read of the state
    // is needed.
    ShowSwitch(musicBtn_.get(), AudioSystem::SwitchAudioState(AudioType::MUSIC), MusicSprite, MusicOffSprite);
}

void PauseUI::SwitchSound(const Args& /*args*/) {
    ShowSwitch(soundBtn_.get(), AudioSystem::SwitchAudioState(AudioType::SOUND), SoundSprite, SoundOffSprite);
}

void PauseUI::SwitchHint(const Args& /*args*/) {
    // The hint has a getter and a setter instead of a toggle, so the setting is flipped first and
    // then read again for the picture.
    LevelManager::SetHintEnabled(!LevelManager::HintEnabled());
    ShowSwitch(hintBtn_.get(), !LevelManager::HintEnabled(), HintSprite, HintOffSprite);
}

// The back action also comes here, with empty args, so nothing in this method may rely on their
// content; they are only passed on to Close.
void PauseUI::ClosePanel(const Args& args) {
    AudioSystem::Play("GUI", "click", false, 1.0f);
    Report(CCConfig::EventName::CLOSE_GUI);
    CCGame::Resume();
    Close(args);
}

// Does not go through ClosePanel, so the closing is reported here, and neither Resume nor Close is
// called from this method.
void PauseUI::Restart(const Args& /*args*/) {
    Report(CCConfig::EventName::CLOSE_GUI);
    AudioSystem::Play("GUI", "click", false, 1.0f);
    CCGame::Restart();
}

void PauseUI::ExitGame(const Args& /*args*/) {
    Report(CCConfig::EventName::CLOSE_GUI);
    AudioSystem::Play("GUI", "click", false, 1.0f);
    CCGame::Exit();
}
