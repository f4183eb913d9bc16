#pragma once
// The resource loader: assets by path under resources/ without extension, cached.
//   text     "Data/sceneInfo"   → Data/sceneInfo.json or .txt
//   template "Prefab/Ball"      → Prefab/Ball.json
//   sprite   "Atlas/ui/star"    → Atlas/ui/star.png
//   sheet    "Atlas/ball"       → every PNG in the folder Atlas/ball/, each named by its file name
//   clip     "Music/click"      → Music/click.ogg or .wav
#include <filesystem>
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
    static void ClearCache();
};

}  // namespace eng
