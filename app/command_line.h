#pragma once
// Checks of the command line's values: a run must end when asked to, and a level or window must
// exist. Out-of-range and non-finite values are refused (one line, exit code 2) rather than
// quietly taken as "no limit" or as the nearest level.
#include <string>
#include <vector>

#include "app/game_app.h"

/// Largest --frames, and largest --seconds (both about nineteen days of game time at 60 frames).
inline constexpr long long MaxRunFrames = 100000000;
inline constexpr double MaxRunSeconds = 1e6;
/// Window sides in pixels.
inline constexpr int MinWindowSide = 64, MaxWindowSide = 16384;

/// What is wrong with the options; "" when they can run. `framesSet` / `secondsSet` /
/// `levelSet` tell whether the option was given (0 is refused only then).
std::string CheckGameOptions(const GameOptions& o, bool framesSet, bool secondsSet, bool levelSet);
/// "540x960" into width and height; "" on success, else what is wrong.
std::string ParseWindowSize(const std::string& text, int& width, int& height);
/// An option given an empty value ("--data-dir ''", "--seed="), which would otherwise be taken
/// as not given (the player's real save folder for --data-dir); "" when there is none. `args`
/// are the arguments after the program's name.
std::string CheckNoEmptyValues(const std::vector<std::string>& args);
