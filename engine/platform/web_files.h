#pragma once
// The browser build's files come in parts (engine/platform/web/fizzlebrook_files.js): what the
// launch screen needs before main runs, the menu's and the first level's pictures while the
// launch screen shows, the rest (the music, later levels' pictures) once the player touches the
// page or the game asks for one of them. StartFiles() tells the resource loader which files are
// still on their way (eng::Resources::Expect), passes on the ones the game asks for
// (eng::Resources::Want) and, each frame, which have come since (eng::Resources::Arrived).
// Nothing natively.

namespace eng::platform {

void StartFiles();

}  // namespace eng::platform
