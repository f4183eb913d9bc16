#pragma once
// A level attempt kept as its input: which level, the seed it was played with, the rules it was
// played under, and the gesture on the board (press, moves, release at points of the board, each
// with its frame counted from the level's start). Played back through the real input path it
// gives the same game at every window size, since the board decides on board points only.
//
//   Replay r;  ...                       // filled by the ReplaySession while a level is played
//   std::string bytes = EncodeReplay(r); // a file's content (deflated where zlib is built in)
//   std::string error;
//   if (!DecodeReplay(bytes, r, error)) ...  // damaged, foreign or too large: error says what
//
// The bytes: "FZRP", the format, the packing (0 stored, 1 deflated), then the body: varints of
// the rules version, level, seed, phase, the end (0 none, 1 success, 2 defeat), score, steps
// used, frames, flags (1: the continue offer, 2: the item stock follows), the stock of each item
// when flagged, the event count and the events (frame step << 3 | kind, then for a press or move
// the point's step on the 1/1024 grid, zigzagged, for an item the item, for a stock change the
// item and the count), and the body's CRC-32 last. Format 2 (before stock changes were kept)
// packs the kind in 2 bits and still reads; so does format 1 (before items), with neither stock
// nor items.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// Bumped whenever a change of the game makes old attempts play differently: an older replay is
/// refused rather than played into a different game.
inline constexpr uint32_t kRulesVersion = 1;
/// The largest replay file read, and the largest body it may unpack to.
inline constexpr size_t kMaxReplayBytes = size_t(1) << 20;
inline constexpr size_t kMaxReplayBody = size_t(8) << 20;

/// `item`: a press on one of the HUD's item buttons (bomb, wind, scoreUp); its gesture's release
/// follows as a release. A bomb's ball is the board press after it. `stock`: the player's stock of
/// an item rose by `count` during the attempt (bought in the level's shop, or a video's reward).
enum class ReplayEventKind : uint8_t { press = 0, move = 1, release = 2, item = 3, stock = 4 };

/// The HUD's items in the order of their buttons.
inline constexpr int kReplayItems = 3;
inline constexpr std::array<const char*, kReplayItems> kReplayItemKeys = {"bomb", "wind", "scoreUp"};

struct ReplayEvent {
    ReplayEventKind kind = ReplayEventKind::press;
    int64_t frame = 0;     ///< frames since the level's start
    int32_t x = 0, y = 0;  ///< on the board's 1/1024 grid (a release or an item keeps the last point)
    int item = 0;          ///< an item press's button or a stock change's item (0 bomb, 1 wind, 2 scoreUp)
    int count = 0;         ///< a stock change's items gained
    bool operator==(const ReplayEvent&) const = default;
};

enum class ReplayEnd : uint8_t { none = 0, success = 1, defeat = 2 };

struct Replay {
    uint32_t rules = kRulesVersion;
    int level = 0;
    uint32_t seed = 0;
    int phase = 0;  ///< the level's start frame modulo 6 (the physics and timer steps' cycle)
    ReplayEnd end = ReplayEnd::none;
    int score = 0;
    int steps = 0;
    /// Frames from the level's start to the attempt's end (or to where it was cut off).
    int64_t frames = 0;
    /// A defeat offered "+5 steps" (the player's game); the balancer's runs play without.
    bool continueOffered = true;
    /// The player's stock of each item as the attempt began (none in a replay made before items
    /// were kept): playback starts its own throwaway record with it.
    std::optional<std::array<int, kReplayItems>> stock;
    std::vector<ReplayEvent> events;
    bool operator==(const Replay&) const = default;
};

/// "LevelSuccess", "LevelDefeat" or "none".
const char* ReplayEndName(ReplayEnd end);

std::string EncodeReplay(const Replay& replay);
/// False (with `error` one line saying what) for bytes that are not a whole, intact replay of this
/// game's rules: a bad mark, an unknown format, a damaged or cut body, fields out of range, a
/// replay of other rules. `out` is left alone then.
bool DecodeReplay(const std::string& bytes, Replay& out, std::string& error);

/// The replay as text for a link (base64url, no padding; always stored, so that every build
/// opens it), and back (stored or deflated).
std::string ReplayToLinkText(const Replay& replay);
bool ReplayFromLinkText(const std::string& text, Replay& out, std::string& error);

/// What a link's address carries after the game's own address: "#replay=" and the link text.
inline constexpr const char* kReplayLinkMark = "#replay=";
/// The longest link text taken (a won level's is a few kilobytes).
inline constexpr size_t kMaxReplayLinkChars = size_t(64) << 10;
/// A replay link as given: a whole address, "#replay=..." or the bare text, blanks around it
/// allowed. False (with `error`) when it is too long, damaged or not a replay of these rules.
bool ReplayFromLink(const std::string& link, Replay& out, std::string& error);
