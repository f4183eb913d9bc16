/*
 * Loads lists of assets in the background and files them in tables that live in one AssetState per
 * engine run. A list goes from AssetLib::Load or LoadAll to a Loader coroutine, which hands each
 * name and asset to a register step and then calls CountFinished. All these coroutines share one
 * progress counter: Init raises its maximum before it starts the lists, and the count that reaches
 * the maximum launches the game. S() creates the state and its Loader on first use, so no separate
 * set-up call is needed before the static methods.
 */
#include "presentation/asset_lib.h"

#include <any>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/template.h"
#include "framework/cc_config.h"
#include "framework/cc_game.h"
#include "framework/cc_log.h"
#include "framework/cs_extensions.h"

namespace {

struct AssetState {
    bool ready = false;
    bool launched = false;  // CCGame::Launch runs once per run
    CCProgress progress{0, 0, ProgressStyle::PERCENT};
    // Weak, because the helper node owns the component; it turns empty when that node is
    // destroyed.
    eng::Handle<eng::Component> loader;
    std::map<std::string, eng::TemplatePtr> guiSources;
    std::map<std::string, eng::TemplatePtr> atlasSources;
    std::map<std::string, CCMap> dataSources;
    std::map<std::string, eng::SpritePtr> spriteSources;
};

// The node is kept across scene changes, since its destruction would stop the preload routines
// running on it. The state comes in as a parameter because S() calls this while setting that state
// up.
void MakeLoader(AssetState& s) {
    eng::Node* helper = eng::Node::Create("LoaderHelper");
    helper->DontDestroyOnLoad();
    auto* loader = helper->AddComponent<Loader>();
    loader->SetTypeName("Loader");
    s.loader = loader->handle();
}

AssetState& S() {
    AssetState& s = eng::RunState<AssetState>();
    if (!s.ready) {
        // Set before the loader is made, so that a nested call of S() would not make a second one.
        s.ready = true;
        CCLog::I("AssetLib Awake");
        MakeLoader(s);
    }
    return s;
}

// The last branch stands for eng::ClipPtr, the one kind of LoadableAsset left over. A new kind
// needs its own branch before it.
template <class T>
T LoadAsset(const std::string& path) {
    if constexpr (std::is_same_v<T, eng::TemplatePtr>)
        return eng::Resources::LoadTemplate(path);
    else if constexpr (std::is_same_v<T, std::string>)
        return eng::Resources::LoadText(path).value_or("");
    else if constexpr (std::is_same_v<T, eng::SpritePtr>)
        return eng::Resources::LoadSprite(path);
    else
        return eng::Resources::LoadClip(path);
}

// What the register steps receive: the asset, or nothing when it is missing.
template <class T>
std::any Box(const T& asset, bool found) {
    return found ? std::any(asset) : std::any();
}

// Returns the asset and whether it exists. Texts need their own branch because a string has no
// null: an empty file and a missing one both give "", and only the optional tells them apart.
template <class T>
std::pair<T, bool> LoadFound(const std::string& path) {
    if constexpr (std::is_same_v<T, std::string>) {
        auto text = eng::Resources::LoadText(path);
        return {text.value_or(""), text.has_value()};
    } else {
        T asset = LoadAsset<T>(path);
        return {asset, asset != nullptr};
    }
}

eng::TemplatePtr TemplateArg(const Args& args) {
    if (args.size() < 2) return nullptr;
    // The pointer form of any_cast gives null instead of throwing when the value is empty or of
    // another type, so a missing asset ends up as a null template.
    if (auto* t = std::any_cast<eng::TemplatePtr>(&args[1])) return *t;
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- Loader

template <LoadableAsset T>
eng::Routine Loader::LoadRes(std::vector<std::string> names, std::string path, Callback callback) {
    // The names and the path are parameters by value, so they live in the coroutine and outlast
    // the caller's own across the waits.
    for (const std::string& name : names) {
        auto [asset, found] = LoadFound<T>(path + name);
        if (callback) callback({name, Box(asset, found)});
        // Counted after the callback, because the last count launches the game and the asset must
        // be in its table by then.
        AssetLib::CountFinished();
        // Gives the frame loop a turn between two assets. Thirteen names have twelve waits between
        // first and last, at least 0.24 s.
        co_await eng::WaitForSeconds(0.02f);
    }
}

eng::Routine Loader::LoadAllRes(std::vector<std::string> names, std::string path, Callback callback) {
    // AssetLib::LoadAll drops empty lists beforehand, so this concerns direct callers.
    if (names.empty()) throw ArgumentError("Value cannot be an empty collection.", "names");
    for (const std::string& name : names) {
        std::vector<eng::SpritePtr> sprites = eng::Resources::LoadAllSprites(path + name);
        // Unlike the single loads, the vector is boxed even when it is empty; RegisterSprite then
        // simply stores nothing.
        if (callback) callback({name, std::any(sprites)});
        AssetLib::CountFinished();
        co_await eng::WaitForSeconds(0.02f);
    }
}

eng::Routine Loader::WaitForStartupFiles() {
    // The launch screen's bar moves with the files as they come (this preload's share of it).
    const int total = eng::Resources::StartupExpected();
    float shown = 0;
    while (int left = eng::Resources::StartupExpected()) {
        const float part = total > 0 ? float(total - left) / float(total) : 0;
        // Adds only the growth since the last look. With 4 files, 3 left gives 0.25, and 1 left
        // later gives 0.75 and adds 0.5. The share stays below 1 while a file is missing, so it
        // cannot stand in for a finished preload.
        S().progress.cur += part - shown;
        shown = part;
        co_await eng::WaitForSeconds(0.02f);
    }
    // Takes the partial share back, since CountFinished adds a whole 1 for it. There is no wait
    // between the two, so the bar is not drawn in the lower state.
    S().progress.cur -= shown;
    AssetLib::CountFinished();
}

// Loads even without a callback, but the asset reaches the caller only through one. Nothing is
// counted here, so such loads do not move the progress.
template <LoadableAsset T>
T Loader::LoadRes(const std::string& resName, const std::string& path, const CallbackR<T>& callback) {
    auto [asset, found] = LoadFound<T>(path + resName);
    if (!callback) return T{};
    return callback({resName, Box(asset, found)});
}

// The template bodies are in this source file, so other files can link only against the kinds
// instantiated here. A further kind needs its lines here and in the matching list for
// AssetLib::Load.
template eng::Routine Loader::LoadRes<eng::TemplatePtr>(std::vector<std::string>, std::string, Callback);
template eng::Routine Loader::LoadRes<std::string>(std::vector<std::string>, std::string, Callback);
template eng::Routine Loader::LoadRes<eng::SpritePtr>(std::vector<std::string>, std::string, Callback);
template eng::Routine Loader::LoadRes<eng::ClipPtr>(std::vector<std::string>, std::string, Callback);
template eng::TemplatePtr Loader::LoadRes<eng::TemplatePtr>(const std::string&, const std::string&,
                                                            const CallbackR<eng::TemplatePtr>&);
template std::string Loader::LoadRes<std::string>(const std::string&, const std::string&,
                                                  const CallbackR<std::string>&);
template eng::SpritePtr Loader::LoadRes<eng::SpritePtr>(const std::string&, const std::string&,
                                                        const CallbackR<eng::SpritePtr>&);
template eng::ClipPtr Loader::LoadRes<eng::ClipPtr>(const std::string&, const std::string&,
                                                    const CallbackR<eng::ClipPtr>&);

// ---------------------------------------------------------------- AssetLib

Loader* AssetLib::resourceLoader() {
    AssetState& s = S();
    if (!s.loader) MakeLoader(s);  // the engine was restarted under us
    // The cast holds because MakeLoader, which stores a Loader, is what fills this handle.
    return static_cast<Loader*>(s.loader.get());
}

std::vector<std::string> AssetLib::Names(std::span<const std::string_view> list) {
    return std::vector<std::string>(list.begin(), list.end());
}

void AssetLib::Init() {
    AssetState& s = S();
    resourceLoader();
    // Must come before the loads: each routine counts its first asset inside StartRoutine. If the
    // maximum grew list by list, a first list with a single name would reach it and launch the
    // game too early.
    s.progress.max += static_cast<float>(CCConfig::ListOfGui.size() + CCConfig::ListOfAtlas.size() +
                                         CCConfig::ListOfData.size() + CCConfig::ListOfSprite.size());
    // RegisterUI and RegisterAtlas return the template, which the lambdas drop; the two register
    // steps below return nothing and are bound directly.
    Load<eng::TemplatePtr>(Names(CCConfig::ListOfGui), "GUI/", [](const Args& a) { RegisterUI(a); });
    Load<eng::TemplatePtr>(Names(CCConfig::ListOfAtlas), "Atlas/", [](const Args& a) { RegisterAtlas(a); });
    Load<std::string>(Names(CCConfig::ListOfData), "Data/", Callback::Of<&AssetLib::RegisterData>());
    LoadAll(Names(CCConfig::ListOfSprite), "Atlas/", Callback::Of<&AssetLib::RegisterSprite>());
    // Where the platform still fetches files the menu needs, the launch waits for them as well.
    if (eng::Resources::StartupExpected() > 0) {
        // Raised before the routine that counts it starts. So far only the first asset of each
        // list has been counted, so with 20 assets expected the total becomes 21 in time.
        s.progress.max += 1;
        Loader* loader = resourceLoader();
        loader->StartRoutine(loader->WaitForStartupFiles());
    }
}

template <LoadableAsset T>
void AssetLib::Load(const std::vector<std::string>& names, const std::string& path, Callback callback) {
    if (names.empty()) return;
    // The routine counts each asset it loads, but the expected total is not raised here; Init does
    // that for its own lists.
    Loader* loader = resourceLoader();
    loader->StartRoutine(loader->LoadRes<T>(names, path, std::move(callback)));
}

void AssetLib::LoadAll(const std::vector<std::string>& names, const std::string& path, Callback callback) {
    if (names.empty()) return;
    Loader* loader = resourceLoader();
    loader->StartRoutine(loader->LoadAllRes(names, path, std::move(callback)));
}

template <LoadableAsset T>
T AssetLib::Load(const std::string& name, const std::string& path, const CallbackR<T>& callback) {
    return resourceLoader()->LoadRes<T>(name, path, callback);
}

template void AssetLib::Load<eng::TemplatePtr>(const std::vector<std::string>&, const std::string&, Callback);
template void AssetLib::Load<std::string>(const std::vector<std::string>&, const std::string&, Callback);
template void AssetLib::Load<eng::SpritePtr>(const std::vector<std::string>&, const std::string&, Callback);
template void AssetLib::Load<eng::ClipPtr>(const std::vector<std::string>&, const std::string&, Callback);
template eng::TemplatePtr AssetLib::Load<eng::TemplatePtr>(const std::string&, const std::string&,
                                                           const CallbackR<eng::TemplatePtr>&);
template std::string AssetLib::Load<std::string>(const std::string&, const std::string&,
                                                 const CallbackR<std::string>&);
template eng::SpritePtr AssetLib::Load<eng::SpritePtr>(const std::string&, const std::string&,
                                                       const CallbackR<eng::SpritePtr>&);
template eng::ClipPtr AssetLib::Load<eng::ClipPtr>(const std::string&, const std::string&,
                                                   const CallbackR<eng::ClipPtr>&);

void AssetLib::CountFinished() {
    AssetState& s = S();
    s.progress.cur += 1;
    // The test for a maximum above 0 keeps a count after Clear, when the progress is 0 of 0, from
    // launching. The comparison is "at least" because the counter is a float that can also hold
    // partial shares.
    if (!s.launched && s.progress.max > 0 && s.progress.cur >= s.progress.max) {
        // Set before the call, so a preload counted during Launch cannot launch again. Clear
        // leaves it set, so a second Init in the same run does not launch either.
        s.launched = true;
        CCGame::Launch();
    }
}

eng::TemplatePtr AssetLib::RegisterUI(const Args& args) {
    eng::TemplatePtr tpl = TemplateArg(args);
    // A missing template leaves an earlier entry under the same name in place.
    if (!tpl) return nullptr;
    S().guiSources[ArgString(args, 0)] = tpl;
    return tpl;
}

eng::TemplatePtr AssetLib::RegisterAtlas(const Args& args) {
    eng::TemplatePtr tpl = TemplateArg(args);
    if (!tpl) return nullptr;
    // Kept apart from the screens, so an atlas and a screen may have the same name.
    S().atlasSources[ArgString(args, 0)] = tpl;
    return tpl;
}

void AssetLib::RegisterData(const Args& args) {
    if (args.size() < 2) return;
    const auto* text = std::any_cast<std::string>(&args[1]);
    // A missing file arrives as an empty value and is skipped without a log entry; an empty file
    // is still handed to the parser.
    if (!text) return;
    const std::string name = ArgString(args, 0);
    try {
        // The right side of an assignment is evaluated first, so if Parse throws, no empty entry
        // appears under the name and an earlier one is kept.
        S().dataSources[name] = CCMap::Parse(*text);
    } catch (const std::exception& e) {
        // A broken file must not stop the preload (and with it the launch): it is left out.
        CCLog::E("AssetLib: data " + name + " is not a JSON object: " + e.what());
    }
}

void AssetLib::RegisterSprite(const Args& args) {
    if (args.size() < 2) return;
    const auto* sprites = std::any_cast<std::vector<eng::SpritePtr>>(&args[1]);
    if (!sprites) return;
    const std::string set = ArgString(args, 0);
    // Set and sprite name are joined without a separator, so the joined names must differ: "ball"
    // with "12" and "ball1" with "2" would both be "ball12", and the later one would win.
    for (const auto& sprite : *sprites)
        if (sprite) S().spriteSources[set + sprite->name] = sprite;
}

eng::Node* AssetLib::LoadAndInitRes(const std::string& path, eng::Vec3 position) {
    // Goes straight to the resources, so it neither needs the preload nor adds to the tables or
    // the progress.
    eng::TemplatePtr tpl = eng::Resources::LoadTemplate(path);
    if (!tpl) return nullptr;
    eng::Node* node = eng::Instantiate(tpl, nullptr);
    if (!node) return nullptr;
    node->SetPosition(position);
    node->SetRotation(0);
    return node;
}

float AssetLib::GetCurProgress() {
    return S().progress.cur;
}
float AssetLib::GetMaxProgress() {
    return S().progress.max;
}
float AssetLib::GetPercent() {
    return S().progress.GetPercent();
}
std::string AssetLib::GetString() {
    return S().progress.GetString();
}

void AssetLib::Clear() {
    AssetState& s = S();
    // Stopped before the reset, or a running preload would go on counting into the fresh progress.
    // The handle is used directly so that a lost loader is not replaced just to be stopped. The
    // tables keep their entries.
    if (Loader* loader = static_cast<Loader*>(s.loader.get())) loader->StopAllRoutines();
    s.progress = CCProgress(0, 0, ProgressStyle::PERCENT);
}

std::map<std::string, eng::TemplatePtr>& AssetLib::guiSources() {
    return S().guiSources;
}
std::map<std::string, eng::TemplatePtr>& AssetLib::atlasSources() {
    return S().atlasSources;
}
std::map<std::string, CCMap>& AssetLib::dataSources() {
    return S().dataSources;
}
std::map<std::string, eng::SpritePtr>& AssetLib::spriteSources() {
    return S().spriteSources;
}

eng::TemplatePtr AssetLib::FindGui(const std::string& name) {
    auto& m = S().guiSources;
    // Uses find because operator[] would add a null entry for each unknown name asked for.
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second;
}

const CCMap* AssetLib::FindData(const std::string& name) {
    auto& m = S().dataSources;
    auto it = m.find(name);
    // The pointer leads into the table itself. A std::map does not move its entries when others
    // are added, and registering the name again assigns to the same CCMap, so a holder then sees
    // the new data.
    return it == m.end() ? nullptr : &it->second;
}

eng::SpritePtr AssetLib::FindSprite(const std::string& key) {
    auto& m = S().spriteSources;
    auto it = m.find(key);
    return it == m.end() ? nullptr : it->second;
}
