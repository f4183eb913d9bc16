#pragma once
// Switches the autoplayer on and off, and reports a level's end when it plays headless.

/// Attaches the autoplayer (it plays whenever a level's input is open) or detaches it.
void SetAutoplay(bool on);
bool AutoplayOn();
