#pragma once
// PauseUI: shown over a paused level (the HUD's pause button pauses the game first). It has the
// music, sound and hint switches, the "Lesson" button and the "Less motion" switch, "Close" (resume),
// "Restart" and "Quit", and asks for an interstitial each time it is built (not paced: the pause always may
// show one).
#include "engine/core/handle.h"
#include "presentation/cc_gui.h"

namespace eng {
class Node;
}

class PauseUI : public CCGui {
  public:
    static constexpr const char* MusicSprite = "Atlas/ui/pause/music";
    static constexpr const char* MusicOffSprite = "Atlas/ui/pause/music_off";
    static constexpr const char* SoundSprite = "Atlas/ui/pause/sound";
    static constexpr const char* SoundOffSprite = "Atlas/ui/pause/sound_off";
    static constexpr const char* HintSprite = "Atlas/ui/pause/hint";
    static constexpr const char* HintOffSprite = "Atlas/ui/pause/hint_off";

    void OnFirstUse() override;
    /// The back action resumes play, as "Close" does.
    bool OnBack() override {
        ClosePanel({});
        return true;
    }

  private:
    /// Each switch shows its muted picture when its class is switched off.
    void InitAudio();
    void SwitchMusic(const Args& args);
    void SwitchSound(const Args& args);
    /// The idle hint on the board (the player's setting, kept on the device).
    void SwitchHint(const Args& args);
    /// "Close": back to the level.
    void ClosePanel(const Args& args);
    void Restart(const Args& args);
    /// "Quit": back to the main menu.
    void ExitGame(const Args& args);
    void ShowSwitch(eng::Node* button, bool muted, const char* normal, const char* off);
    /// "Lesson": back to the level with the first lesson shown on its board.
    void ShowLesson(const Args& args);
    /// "Less motion": shorter jolts, wobbles and tweens (ticked while on).
    void SwitchMotion(const Args& args);
    void ShowMotion();

    eng::Handle<eng::Node> musicBtn_, soundBtn_, hintBtn_;
};
