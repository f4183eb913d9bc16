#pragma once
// ReplaySession: records every level attempt as a Replay, and plays one back.
//
// An attempt begins when the level starts ("LevelStart", not the one that ends a pause): its
// frame is the attempt's frame 0, and the game's generator is seeded with the attempt's seed when
// the level's scene loads, so an attempt depends on nothing played before it. The seed is the one
// armed with ArmSeed (the run's --seed, the balancer's seed, a replay's), else one drawn from the
// generator. While it runs, the board's gestures (the touch dispatcher's start, moves and end
// with their board points) are kept with their frames, a press on one of the HUD's item buttons
// as that item's press, the item stock it began with and each rise of it (a purchase); gestures
// on the shops and the pause screen are not (see OnTouch). At "LevelSuccess" / "LevelDefeat" the
// attempt is complete and `onAttemptEnd` gets it.
//
// Playback (Play) feeds a replay's events to the scripted pointer, each queued the frame before
// its own so that the dispatcher sees it on its frame, at the board point recorded (and the pixel
// the board's camera shows it at, for the interface); an item's press and its release go to the
// item's button where this window's HUD shows it; a stock change is added to the throwaway
// record on its frame, with no shop opened.
//
//   ReplaySession session;
//   session.Install();                    // after Engine::Init; Uninstall before Shutdown
//   session.onAttemptEnd = [](const Replay& r) { ... EncodeReplay(r) ... };
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "framework/callback.h"
#include "level/replay.h"

class ReplaySession : public eng::EngineSystem {
  public:
    ReplaySession();
    ~ReplaySession() override;
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;

    /// The session installed last (null when none is).
    static ReplaySession* Current();

    void Install();
    void Uninstall();

    /// The seed of the next attempt (once).
    void ArmSeed(uint32_t seed) { armedSeed_ = seed; }
    /// The next attempt plays `replay`'s events (and is seeded with its seed).
    void Play(const Replay& replay);
    bool playing() const { return bool(playback_); }
    /// The replay being played, once its attempt has begun or ended (null otherwise).
    const Replay* playback() const { return playback_ ? &*playback_ : nullptr; }
    bool playbackEnded() const { return playbackEnded_; }
    /// The replay played has no end (it was cut off) and its level has run as many frames.
    bool PlaybackAtCut() const;

    /// The attempt as it stands: while it runs, with the level's score and steps so far.
    Replay Reached() const;
    /// The replay played has ended as recorded (a recording without an end: its level still runs,
    /// at the recorded score and steps).
    bool PlaybackMatches() const;
    /// The attempt under way (or the last one, once ended).
    const Replay& attempt() const { return attempt_; }
    bool inAttempt() const { return inAttempt_; }
    /// Attempts completed this run.
    int attemptsEnded() const { return ended_; }

    std::function<void(const Replay&)> onAttemptEnd;

    void OnFrameBegin() override;
    void OnSceneUnload() override;

  private:
    void Listen(bool on);
    void OnLevelStart(const Args&);
    void OnLevelPause(const Args&);
    void OnLevelLeft(const Args&);
    void OnLevelEnd(ReplayEnd end);
    void OnTouch(ReplayEventKind kind, const Args& args);
    void KeepStockChanges();

    bool installed_ = false;
    bool paused_ = false;
    bool inAttempt_ = false;
    bool seedPending_ = false;
    uint32_t attemptSeed_ = 0;
    long long startFrame_ = 0;
    std::optional<uint32_t> armedSeed_;
    Replay attempt_;
    int ended_ = 0;
    std::optional<Replay> pending_;  // to be played by the next attempt
    std::optional<Replay> playback_;
    size_t next_ = 0;  // the next event to queue
    bool playbackEnded_ = false;
    int32_t lastX_ = 0, lastY_ = 0;
    bool itemGesture_ = false;  // recording: the gesture began on an item button
    bool onButton_ = false;     // playback: the pointer is down on an item button
    bool dropGesture_ = false;  // recording: the gesture is not the board's (a shop's, one opening it)
    std::array<int, kReplayItems> stock_{};  // the stock as last seen, for its changes
    eng::Vec2 buttonPixel_;
    Callback onStart_, onPause_, onRestart_, onExit_, onSuccess_, onDefeat_, onTouchStart_, onTouchMove_,
        onTouchEnd_;
};
