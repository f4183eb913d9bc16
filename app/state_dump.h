#pragma once
// The state dump of --dump-state: the game state, the open screens, the player record, the
// run-time values, the window's size in pixels, every open screen with the rectangles of its
// active buttons in window pixels, and, while a level runs, the level's info and temp records.
#include <string>

#include "engine/core/json.h"

eng::OrderedJson CollectGameState();
/// Writes CollectGameState() to `file` (atomically). False with a logged error on failure.
bool WriteGameState(const std::string& file);
