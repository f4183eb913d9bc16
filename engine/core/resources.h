#pragma once
// The resource loader: assets by path under resources/ without extension, cached.
//   text     "Data/sceneInfo"   → Data/sceneInfo.json or .txt
//   template "Prefab/Ball"      → Prefab/Ball.json
//   sprite   "Atlas/ui/star"    → Atlas/ui/star.png or .webp
//   sheet    "Atlas/ball"       → every picture in the folder Atlas/ball/, each named by its file name
//   clip     "Music/click"      → Music/click.ogg or .wav
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/template.h"

namespace eng {

struct Sprite;
struct AudioClip;
using SpritePtr = std::shared_ptr<Sprite>;
using ClipPtr = std::shared_ptr<AudioClip>;

class Resources {
  public:
    static void SetRoot(const std::filesystem::path& root);
    static const std::filesystem::path& Root();
    /// Resolves a path without extension to an existing file, trying the given extensions.
    static std::optional<std::filesystem::path> Resolve(const std::string& path,
                                                        std::initializer_list<const char*> exts);

    static std::optional<std::string> LoadText(const std::string& path);
    /// Null (and one error line naming the file and the fault) when missing or malformed.
    static TemplatePtr LoadTemplate(const std::string& path);
    /// Null when missing (no log; callers decide).
    static SpritePtr LoadSprite(const std::string& path);
    /// All sprites of a sheet (folder of PNGs), sorted by name; empty when missing.
    static std::vector<SpritePtr> LoadAllSprites(const std::string& path);
    static ClipPtr LoadClip(const std::string& path);
    /// Forgets the cached templates, and what each module keeps of loaded files (its clearer).
    static void ClearCache();
    /// A module that keeps loaded files of its own (the renderer's sprites, audio's clips) adds
    /// how to forget them; adding the same one again changes nothing.
    static void AddCacheClearer(void (*clear)());

    /// A file a platform is still fetching (the browser build fetches its files in parts). A
    /// picture's entry carries its size: it loads as a sprite of that size at once and is drawn
    /// from its first frame after the file came. `startup` marks the files the launch waits for.
    struct Expected {
        int width = 0, height = 0;
        bool startup = false;
    };
    /// `file` is a path under the root with its extension ("Atlas/ball/2.webp").
    static void Expect(const std::string& file, Expected what);
    /// The platform wrote `file`: it is no longer expected.
    static void Arrived(const std::string& file);
    /// The entry of an expected file (a path under the root with its extension), or null.
    static const Expected* FindExpected(const std::string& file);
    /// The expected files under the folder `dir` (relative to the root), by file name.
    static std::vector<std::string> ExpectedIn(const std::string& dir);
    /// How many files marked `startup` are still expected.
    static int StartupExpected();
    /// Called with an expected file that the game asks for (a picture to draw), so that the
    /// platform fetches it now; null for none.
    static void SetWantedHook(void (*hook)(const std::string& file));
    /// Tells the hook that `file` is wanted, when it is expected.
    static void Want(const std::string& file);
};

}  // namespace eng
