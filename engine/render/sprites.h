#pragma once
// Sprites beyond files: pictures made in code, registered under a path so that Save/Load (and so
// cloning) can find them again like any loaded sprite.
//
// Loading from files is Resources::LoadSprite / LoadAllSprites: resources/<path>.png, with optional
// nine-slice borders in a sidecar resources/<path>.json: { "border": [left, bottom, right, top] }.
#include <memory>
#include <string>

#include "engine/core/resources.h"
#include "engine/core/sprite.h"

struct SDL_Surface;

namespace eng {

/// Makes a sprite from a copy of a surface (converted to RGBA) and registers it under `path`, so
/// LoadSprite(path) returns it. An existing entry of that path is replaced.
SpritePtr MakeSprite(SDL_Surface* surface, const std::string& path);
/// A solid-colour sprite of the given size (tests, placeholders).
SpritePtr MakeSolidSprite(int width, int height, Color c, const std::string& path);
/// Registers an existing sprite under its path (sprite->path must be set).
void RegisterSprite(const SpritePtr& sprite);
/// Forgets every cached sprite (Resources::ClearCache calls this).
void ClearSpriteCache();

namespace render {
/// The sprite's RGBA pixels, decoding its file when they are not held (kept in sprite.surface
/// until its texture is made). Null when the file cannot be decoded (logged once).
SDL_Surface* PixelsOf(const Sprite& sprite);
}  // namespace render

}  // namespace eng
