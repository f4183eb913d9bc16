/*
 * Turns strings into textures with SDL_ttf and keeps the results, the open fonts and the font file
 * lookups for the engine's run. GetText packs the request into a string key and returns the cached
 * texture, or gets the font from GetFont, renders the text in white and uploads it.
 * ResolveFontFile supplies a file name for the font, and QuantizeFontPx limits how many sizes are
 * in use, so that a changing size does not fill the caches. Texts and fonts are both bounded, and
 * the least recently used goes first.
 */
#include "engine/render/text_cache.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <list>
#include <map>
#include <tuple>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace eng::render {

namespace {

constexpr size_t kMaxTexts = 256;
constexpr size_t kMaxFonts = 32;

struct FontSlot {
    TTF_Font* font = nullptr;
    unsigned long long lastUse = 0;
};

// `index` holds iterators into `lru`, so an entry must leave both together. A list keeps its
// iterators valid when other entries are moved or erased.
struct Caches {
    std::map<std::tuple<std::string, int, int>, FontSlot> fonts;
    unsigned long long tick = 0;
    // LRU of texts: most recent at the front.
    std::list<std::pair<std::string, std::shared_ptr<TextTexture>>> lru;
    std::unordered_map<std::string, decltype(lru)::iterator> index;
    std::map<std::string, std::string> fontFiles;  // resource path (with root) → file
    // Kept between lookups so that its memory is reused.
    std::string keyScratch;
};

// The renderer's Shutdown closes the fonts through here, before the run's state goes.
Caches& C() {
    return RunState<Caches>();
}

// The text goes last, so nothing in it can be mistaken for another field. The colour is not in the
// key: the texture is white whatever it is drawn with.
void BuildKey(const TextKey& k, std::string& out) {
    out.clear();
    out += k.fontFile;
    out += '\x1f';
    out += std::to_string(k.px);
    out += '/';
    out += std::to_string(k.outlinePx);
    out += '/';
    out += std::to_string(k.wrapPx);
    out += '/';
    out += std::to_string(k.align);
    out += '\x1f';
    out += k.text;
}

}  // namespace

int QuantizeFontPx(float px) {
    // Written as a negation so that NaN gives 1 too.
    if (!(px > 0)) return 1;
    if (px <= 24) return std::max(1, (int)std::ceil(px - 0.01f));
    // Steps of a twelfth of an octave (about 6 %) above 24 px.
    double step = std::log(2.0) / 12.0;
    // Rounds up to the next step: 31 lies at 59.45 steps, goes to 60 and gives 32. The small
    // subtraction keeps a size already on a step, such as 32, from being pushed to the next by
    // rounding error.
    int q = (int)std::ceil(std::log((double)px) / step - 1e-6);
    return std::min(512, (int)std::lround(std::exp(q * step)));
}

// The cache owns the font. Use the pointer at once: a later call for another font may close it to
// make room.
TTF_Font* GetFont(const std::string& file, int px, int outlinePx) {
    if (file.empty() || px <= 0 || !TTF_WasInit()) return nullptr;
    auto& c = C();
    auto key = std::make_tuple(file, px, outlinePx);
    auto it = c.fonts.find(key);
    if (it != c.fonts.end()) {
        it->second.lastUse = ++c.tick;
        return it->second.font;
    }
    if (c.fonts.size() >= kMaxFonts) {
        auto oldest = c.fonts.begin();
        for (auto i = c.fonts.begin(); i != c.fonts.end(); ++i)
            if (i->second.lastUse < oldest->second.lastUse) oldest = i;
        TTF_CloseFont(oldest->second.font);
        c.fonts.erase(oldest);
    }
    TTF_Font* f = TTF_OpenFont(file.c_str(), px);
    if (!f) {
        Log::Error("render: cannot open font " + file + ": " + TTF_GetError());
        return nullptr;
    }
    // The outline is a setting of the open font, which is why it is part of the key: the same file
    // and size with another outline is opened separately.
    if (outlinePx > 0) TTF_SetFontOutline(f, outlinePx);
    c.fonts[key] = {f, ++c.tick};
    return f;
}

std::string ResolveFontFile(const std::string& resourcePath) {
    auto& c = C();
    // The root is part of the key, so a change of resource root does not return the old root's
    // font.
    std::string cacheKey = Resources::Root().string() + "|" + resourcePath;
    if (auto it = c.fontFiles.find(cacheKey); it != c.fontFiles.end()) return it->second;
    std::string file;
    // Does nothing once a file is found, so the calls below are in order of preference.
    auto tryPath = [&](const std::string& p) {
        if (!file.empty() || p.empty()) return;
        if (auto r = Resources::Resolve(p, {".ttf", ".otf"})) file = r->string();
    };
    tryPath(resourcePath);
    tryPath("Fonts/Game");
    tryPath("Fonts/Fallback");
    const char* system = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    if (file.empty() && std::filesystem::exists(system)) file = system;
    if (file.empty()) Log::Error("render: no font found (resources/Fonts/Game.ttf is missing)");
    // An empty result is stored too, so a missing font is searched for and logged once until the
    // caches are cleared.
    c.fontFiles[cacheKey] = file;
    return file;
}

std::shared_ptr<TextTexture> GetText(const TextKey& k) {
    if (k.text.empty() || !CurrentRenderer()) return nullptr;
    auto& c = C();
    BuildKey(k, c.keyScratch);
    if (auto it = c.index.find(c.keyScratch); it != c.index.end()) {
        // An entry whose texture is gone is dropped here and rendered again below.
        if (it->second->second->get()) {
            c.lru.splice(c.lru.begin(), c.lru, it->second);
            return it->second->second;
        }
        c.lru.erase(it->second);
        c.index.erase(it);
    }
    TTF_Font* f = GetFont(k.fontFile, k.px, k.outlinePx);
    if (!f) return nullptr;
    SDL_Color white{255, 255, 255, 255};
    // With a wrap width of 0 the wrapped call breaks at newlines alone; the plain call does not
    // break lines at all.
    bool multi = k.wrapPx > 0 || k.text.find('\n') != std::string::npos;
    SDL_Surface* s = nullptr;
    if (multi) {
        // Alignment stays set on the font, which texts of other alignments share, so it is set
        // before each wrapped render.
        TTF_SetFontWrappedAlign(f, k.align == 1   ? TTF_WRAPPED_ALIGN_CENTER
                                   : k.align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                  : TTF_WRAPPED_ALIGN_LEFT);
        s = TTF_RenderUTF8_Blended_Wrapped(f, k.text.c_str(), white, (Uint32)k.wrapPx);
    } else {
        s = TTF_RenderUTF8_Blended(f, k.text.c_str(), white);
    }
    if (!s) return nullptr;
    if (s->w > kMaxTextTexturePx || s->h > kMaxTextTexturePx) {
        Log::Error("render: text of " + std::to_string(s->w) + "x" + std::to_string(s->h) + " px is cut to " +
                   std::to_string(kMaxTextTexturePx) + " px: \"" + k.text.substr(0, 40) + "\"");
        SDL_Surface* cut = SDL_CreateRGBSurfaceWithFormat(
            0, std::min(s->w, kMaxTextTexturePx), std::min(s->h, kMaxTextTexturePx), 32, s->format->format);
        if (cut) {
            // Copies the texels with their alpha as they are; blending would mix them with the
            // empty surface. The text is cropped at the right and bottom, not shrunk.
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(s, nullptr, cut, nullptr);
        }
        SDL_FreeSurface(s);
        s = cut;
        if (!s) return nullptr;
    }
    SDL_Texture* t = MakeTexture(s);
    SDL_FreeSurface(s);
    if (!t) return nullptr;
    auto tt = std::make_shared<TextTexture>();
    tt->tex = WrapTexture(t);
    tt->width = tt->tex->width;
    tt->height = tt->tex->height;
    c.lru.emplace_front(c.keyScratch, tt);
    c.index[c.keyScratch] = c.lru.begin();
    while (c.lru.size() > kMaxTexts) {
        // The index entry goes first, as its key is read from the list node. A caller still
        // holding the text keeps it alive.
        c.index.erase(c.lru.back().first);
        c.lru.pop_back();
    }
    return tt;
}

// Measures without an outline or wrapping. Empty lines add height but no width, and a trailing
// newline counts as one more line.
Vec2 MeasureText(const std::string& file, int px, const std::string& text) {
    TTF_Font* f = GetFont(file, px, 0);
    if (!f || text.empty()) return {0, 0};
    int lines = 1, widest = 0;
    size_t start = 0;
    std::string line;
    while (true) {
        size_t nl = text.find('\n', start);
        line.assign(text, start, nl == std::string::npos ? std::string::npos : nl - start);
        int w = 0, h = 0;
        if (!line.empty() && TTF_SizeUTF8(f, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
        if (nl == std::string::npos) break;
        ++lines;
        start = nl + 1;
    }
    // The last line takes the font's full height, those before it the line skip: three lines with
    // a skip of 30 and a height of 28 give 88.
    return {(float)widest, (float)(TTF_FontLineSkip(f) * (lines - 1) + TTF_FontHeight(f))};
}

void ClearTextCaches() {
    auto& c = C();
    c.index.clear();
    c.lru.clear();
    // Fonts can be closed only while SDL_ttf is running; after that the pointers are just
    // forgotten.
    if (TTF_WasInit())
        for (auto& [k, slot] : c.fonts) TTF_CloseFont(slot.font);
    c.fonts.clear();
    c.fontFiles.clear();
}

}  // namespace eng::render
