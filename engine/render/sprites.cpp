/*
 * Finds, sizes and caches sprites, and decodes their pixels as late as possible. LoadSprite reads
 * just the picture's header for its size and the border sidecar, then caches the sprite under its
 * path without an extension; PixelsOf decodes the file when something first asks for the pixels.
 * Sprites made in code go the other way: MakeSprite starts from a surface and has its pixels from
 * the beginning. Both kinds share one cache, so a path leads to the same sprite object until its
 * entry is replaced or the cache is cleared. A picture that is expected but has not arrived can be
 * loaded too: it has a size, and PixelsOf gives null until it comes.
 */
#include "engine/render/sprites.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/render/draw.h"

namespace eng {

namespace {
struct SpriteState {
    std::map<std::string, SpritePtr> cache;
    std::set<std::string> failed;  // files that did not decode: logged once, not tried again on every frame
};
SpriteState& Sprites() {
    return RunState<SpriteState>();
}
std::map<std::string, SpritePtr>& Cache() {
    return Sprites().cache;
}

std::shared_ptr<SDL_Surface> Own(SDL_Surface* s) {
    return std::shared_ptr<SDL_Surface>(s, SDL_FreeSurface);
}

// Takes ownership of `rgba`, which must not be null: the sprite's shared pointer frees it. `file`
// is left unset, so PixelsOf has nothing to decode for such a sprite.
SpritePtr FromSurface(SDL_Surface* rgba, const std::string& path) {
    auto sp = std::make_shared<Sprite>();
    sp->path = path;
    auto slash = path.find_last_of('/');
    sp->name = slash == std::string::npos ? path : path.substr(slash + 1);
    sp->surface = Own(rgba);
    sp->width = rgba->w;
    sp->height = rgba->h;
    return sp;
}

// Borders are optional: with no sidecar, or one without a usable "border", the sprite keeps the
// values it was created with.
void ReadBorders(Sprite& sp, const std::string& path) {
    auto file = Resources::Resolve(path, {".json"});
    if (!file) return;
    std::ifstream in(*file);
    // The false turns off exceptions: bad JSON comes back as a discarded value, handled below.
    Json j = Json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error("render: " + file->string() + ": not a JSON object");
        return;
    }
    auto b = j.find("border");
    if (b == j.end() || !b->is_array() || b->size() != 4) return;
    // The four are checked before the first is stored, so a bad entry never leaves the borders
    // half set.
    for (auto& v : *b)
        if (!v.is_number()) return;
    sp.borderL = (*b)[0].get<float>();
    sp.borderB = (*b)[1].get<float>();
    sp.borderR = (*b)[2].get<float>();
    sp.borderT = (*b)[3].get<float>();
}

// Width and height from a PNG's header (its IHDR chunk) or a WebP's (its VP8, VP8L or VP8X
// chunk), without decoding it.
bool ReadPictureSize(const std::filesystem::path& file, int& width, int& height) {
    std::ifstream in(file, std::ios::binary);
    // 30 bytes reach the last size field read below (VP8X and VP8 end at byte 29); a PNG needs
    // just 24.
    unsigned char h[30] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    const auto got = in.gcount();
    // PNG stores its sizes big-endian: 00 00 02 80 is 640. WebP's are little-endian, hence `le`,
    // which builds the number from its last byte down.
    auto be32 = [](const unsigned char* p) {
        return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
    };
    auto le = [](const unsigned char* p, int n) {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
        return v;
    };
    std::uint32_t w = 0, hgt = 0;
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got >= 24 && std::memcmp(h, kPng, 8) == 0 && std::memcmp(h + 12, "IHDR", 4) == 0) {
        w = be32(h + 16);
        hgt = be32(h + 20);
    } else if (got >= 30 && std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WEBP", 4) == 0) {
        if (std::memcmp(h + 12, "VP8X", 4) == 0) {
            // VP8X stores each side less one in 24 bits: 7F 02 00 reads as 639, a width of 640.
            w = le(h + 24, 3) + 1;
            hgt = le(h + 27, 3) + 1;
        } else if (std::memcmp(h + 12, "VP8L", 4) == 0 && h[20] == 0x2F) {
            // VP8L packs both sides, less one, into one 32-bit number: the width in the low 14
            // bits, the height in the next 14.
            const std::uint32_t bits = le(h + 21, 4);
            w = (bits & 0x3FFF) + 1;
            hgt = ((bits >> 14) & 0x3FFF) + 1;
        } else if (std::memcmp(h + 12, "VP8 ", 4) == 0 && h[23] == 0x9D && h[24] == 0x01 && h[25] == 0x2A) {
            // A VP8 side is stored as it is in 14 bits; the two bits above it are a scaling hint
            // and are masked off.
            w = le(h + 26, 2) & 0x3FFF;
            hgt = le(h + 28, 2) & 0x3FFF;
        }
    }
    // Zero also means that no known header matched. The upper bound keeps the conversion to int
    // from overflowing.
    if (w == 0 || hgt == 0 || w > 0x7FFFFFFF || hgt > 0x7FFFFFFF) return false;
    width = int(w);
    height = int(hgt);
    return true;
}

bool IsPictureFile(const std::filesystem::path& name) {
    std::string ext = name.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    return ext == ".png" || ext == ".webp";
}

// Decodes a picture (PNG or WebP) to RGBA; null (with one error line) when it cannot.
SDL_Surface* DecodePicture(const std::string& file) {
    SDL_Surface* raw = IMG_Load(file.c_str());
    if (!raw) {
        Log::Error("render: cannot read " + file + ": " + IMG_GetError());
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    return rgba;
}
}  // namespace

// A null result is not cached, so a path that fails now is looked up afresh on the next call.
SpritePtr Resources::LoadSprite(const std::string& path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    auto file = Resolve(path, {".png", ".webp"});
    int width = 0, height = 0;
    if (!file) {
        // A picture still on its way: its size is known, its pixels come before it is drawn.
        for (const char* ext : {".png", ".webp"}) {
            const Expected* e = FindExpected(path + ext);
            if (!e || e->width <= 0 || e->height <= 0) continue;
            // Nothing may exist at this path yet. It is set all the same because PixelsOf works
            // out from it which expected file to ask for.
            file = Root() / (path + ext);
            width = e->width;
            height = e->height;
            break;
        }
        if (!file) return nullptr;
    } else if (!ReadPictureSize(*file, width, height)) {
        Log::Error("render: cannot read " + file->string() + ": not a PNG or WebP picture");
        return nullptr;
    }
    auto sp = std::make_shared<Sprite>();
    sp->path = path;
    auto slash = path.find_last_of('/');
    sp->name = slash == std::string::npos ? path : path.substr(slash + 1);
    sp->file = file->string();
    sp->width = width;
    sp->height = height;
    ReadBorders(*sp, path);
    cache[path] = sp;
    return sp;
}

std::vector<SpritePtr> Resources::LoadAllSprites(const std::string& path) {
    std::vector<SpritePtr> out;
    std::error_code ec;
    std::filesystem::path dir = Root() / path;
    if (!std::filesystem::is_directory(dir, ec) && ExpectedIn(path).empty()) return out;
    std::vector<std::string> stems;
    // With an error code instead of an exception, a directory that does not exist gives an empty
    // loop, and the expected names alone fill the list.
    for (auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file() && IsPictureFile(e.path())) stems.push_back(e.path().stem().string());
    for (const std::string& name : ExpectedIn(path))
        if (IsPictureFile(name)) stems.push_back(std::filesystem::path(name).stem().string());
    // Sorting gives a stable order whatever the file system's, and puts equal stems side by side
    // for unique: a.png and a.webp, or a file both on disk and expected, give one sprite.
    std::sort(stems.begin(), stems.end());
    stems.erase(std::unique(stems.begin(), stems.end()), stems.end());
    // Trailing slashes go so that the cache key is the one a direct LoadSprite would use: "UI/"
    // and "UI" both lead to "UI/a".
    std::string prefix = path;
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    for (auto& s : stems)
        if (auto sp = LoadSprite(prefix.empty() ? s : prefix + "/" + s)) out.push_back(sp);
    return out;
}

// The conversion makes a new surface for the sprite, so the caller still owns `surface` and must
// free it.
SpritePtr MakeSprite(SDL_Surface* surface, const std::string& path) {
    if (!surface) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return nullptr;
    SpritePtr sp = FromSurface(rgba, path);
    Cache()[path] = sp;
    return sp;
}

SpritePtr MakeSolidSprite(int width, int height, Color c, const std::string& path) {
    // A side of zero or less becomes 1: 0x5 gives a 1x5 sprite.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                                    SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    SDL_Color k = render::ToSDL(c);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, k.r, k.g, k.b, k.a));
    SpritePtr sp = MakeSprite(s, path);
    SDL_FreeSurface(s);
    return sp;
}

// A null sprite or one without a path is ignored. An entry already there is replaced, while
// holders of the old sprite keep it alive.
void RegisterSprite(const SpritePtr& sprite) {
    if (sprite && !sprite->path.empty()) Cache()[sprite->path] = sprite;
}

void ClearSpriteCache() {
    Cache().clear();
}

namespace render {
// `surface` is filled in through a const reference: the pixels are a cache, not part of what the
// sprite is. Null means either not here yet, which a later call may change, or failed, which is
// remembered by file name.
SDL_Surface* PixelsOf(const Sprite& sprite) {
    std::set<std::string>& failed = Sprites().failed;
    if (!sprite.surface && !sprite.file.empty() && !failed.count(sprite.file)) {
        // Not there yet: drawn once it has come.
        const std::string rel =
            std::filesystem::path(sprite.file).lexically_relative(Resources::Root()).generic_string();
        if (Resources::FindExpected(rel)) {
            // Asks for the file and returns without marking it failed, so that later calls try
            // again.
            Resources::Want(rel);
            return nullptr;
        }
        SDL_Surface* rgba = DecodePicture(sprite.file);
        // The size was handed out when the sprite was loaded, from the header or the expected
        // entry, so pixels of another size are refused rather than left to disagree with it.
        if (rgba && (rgba->w != sprite.width || rgba->h != sprite.height)) {
            Log::Error("render: " + sprite.file + " changed size since it was loaded");
            SDL_FreeSurface(rgba);
            rgba = nullptr;
        }
        if (!rgba) {
            failed.insert(sprite.file);
            return nullptr;
        }
        sprite.surface = Own(rgba);
    }
    return sprite.surface.get();
}
}  // namespace render

}  // namespace eng
