#pragma once
// The browser build's files come in parts (engine/platform/web/fizzlebrook_files.js): what the
// launch screen needs before main runs, the menu's and the first level's pictures while the
// launch screen shows, the rest (the music, later levels' pictures) afterwards. StartFiles()
// tells the resource loader which files are still on their way (eng::Resources::Expect) and,
// each frame, which have come since (eng::Resources::Arrived). Nothing natively.

namespace eng::platform {

void StartFiles();

}  // namespace eng::platform
