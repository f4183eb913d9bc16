#pragma once
// AssetLib: the store of what the game preloads at start: screen templates, atlas templates, data
// texts (parsed into CCMaps) and sprite sets. Init starts one preload routine per kind on the
// Loader component of the persistent node "LoaderHelper"; each routine loads one asset after
// another (a 0.02 s wait between two), registers it under its name and counts it. When the last
// start-up asset is counted (20: 13 screens, 5 data texts, 2 sprite sets), CCGame::Launch runs,
// once. A missing asset is counted too, so nothing can hold the launch up.
//
//   eng::TemplatePtr shop = AssetLib::FindGui("ShopUI");
//   const CCMap* gold = AssetLib::FindData("goldInfo");
//   eng::SpritePtr two = AssetLib::FindSprite("ball2");     // set "ball" + sprite "2"
//
// The tables are filled once and never emptied (a later registration under a name replaces the
// earlier one); their entries stay valid for the life of the process.
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/resources.h"
#include "engine/core/sprite.h"
#include "engine/core/template.h"
#include "framework/callback.h"
#include "framework/cc_map.h"
#include "framework/cc_progress.h"
#include "framework/enum_traits.h"

namespace eng {
class Node;
}

/// Kinds of assets (no operation takes it).
enum class AssetType : int { PREFAB = 1, DATA = 2, GUI = 3, ATLAS = 4 };

template <>
struct EnumTraits<AssetType> {
    using E = AssetType;
    static constexpr EnumEntry<E> entries[] = {FIZZ_ENUM_ENTRY(E, PREFAB), FIZZ_ENUM_ENTRY(E, DATA),
                                               FIZZ_ENUM_ENTRY(E, GUI), FIZZ_ENUM_ENTRY(E, ATLAS)};
};

/// The asset kinds the loader knows, each loaded by its resource path:
///   eng::TemplatePtr (a template), std::string (a text), eng::SpritePtr, eng::ClipPtr.
/// An asset that is missing loads as the empty value (null, or "" for a text) and is passed on to
/// the register steps as an empty std::any.
template <class T>
concept LoadableAsset = std::is_same_v<T, eng::TemplatePtr> || std::is_same_v<T, std::string> ||
    std::is_same_v<T, eng::SpritePtr> || std::is_same_v<T, eng::ClipPtr>;

/// The component that runs the preload routines (on "LoaderHelper").
class Loader : public eng::Component {
  public:
    /// For each name in order: load path + name, call `callback` with [name, asset], count one
    /// finished preload, wait 0.02 s.
    template <LoadableAsset T>
    eng::Routine LoadRes(std::vector<std::string> names, std::string path, Callback callback);
    /// The same with every sprite of the sheet path + name, passed as [name, vector of sprites].
    /// An empty list fails at the first step ("Value cannot be an empty collection.", "names").
    eng::Routine LoadAllRes(std::vector<std::string> names, std::string path, Callback callback);
    /// Counts one finished preload once no start-up file is still on its way (the browser build
    /// fetches the menu's pictures while the launch screen shows).
    eng::Routine WaitForStartupFiles();
    /// The synchronous load behind AssetLib::Load(name, path, callback).
    template <LoadableAsset T>
    T LoadRes(const std::string& resName, const std::string& path, const CallbackR<T>& callback);
};

class AssetLib {
  public:
    /// Adds the four start-up lists to the expected total and starts their preloads. The first
    /// asset of each non-empty list is registered before Init returns (3 of 20).
    static void Init();

    /// Starts LoadRes on the loader when `names` is not empty.
    template <LoadableAsset T>
    static void Load(const std::vector<std::string>& names, const std::string& path = "",
                     Callback callback = {});
    /// Starts LoadAllRes (sprite sheets) when `names` is not empty.
    static void LoadAll(const std::vector<std::string>& names, const std::string& path = "",
                        Callback callback = {});
    /// Loads path + name at once. With a callback: what it returns for [name, asset]; without:
    /// the empty value.
    template <LoadableAsset T>
    static T Load(const std::string& name, const std::string& path, const CallbackR<T>& callback = {});

    /// Register steps; each takes [name, asset].
    /// Stores a template under the name in guiSources (replacing); an empty one is not stored and
    /// null is returned.
    static eng::TemplatePtr RegisterUI(const Args& args);
    static eng::TemplatePtr RegisterAtlas(const Args& args);
    /// Parses a text as a JSON object into dataSources. A text that does not parse is logged and
    /// left out (the preload goes on).
    static void RegisterData(const Args& args);
    /// Stores each sprite of [setName, vector of sprites] under setName + sprite name.
    static void RegisterSprite(const Args& args);

    /// A clone of the template at `path` as a new root, at world `position`, unturned; null when
    /// the template is missing.
    static eng::Node* LoadAndInitRes(const std::string& path, eng::Vec3 position);

    static float GetCurProgress();
    static float GetMaxProgress();
    /// cur / max, or 1 when max is 0.
    static float GetPercent();
    /// "15%" (rounded down); "100%" when max is 0.
    static std::string GetString();
    /// Stops every preload and resets the progress to 0 of 0.
    static void Clear();

    // --- the tables ---
    static std::map<std::string, eng::TemplatePtr>& guiSources();
    static std::map<std::string, eng::TemplatePtr>& atlasSources();
    static std::map<std::string, CCMap>& dataSources();
    static std::map<std::string, eng::SpritePtr>& spriteSources();
    /// Lookups: null when absent.
    static eng::TemplatePtr FindGui(const std::string& name);
    static const CCMap* FindData(const std::string& name);
    static eng::SpritePtr FindSprite(const std::string& key);

    /// The Loader on "LoaderHelper".
    static Loader* resourceLoader();
    /// Counts one finished preload; the last one launches the game (once per run).
    static void CountFinished();

    /// A start-up list as names.
    static std::vector<std::string> Names(std::span<const std::string_view> list);
};
