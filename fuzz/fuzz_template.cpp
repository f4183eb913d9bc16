// Arbitrary text as a node template and as a scene file. A template either builds under a scratch
// root (then runs a frame and is destroyed) or is refused with nothing built; the validator and the
// builder agree. A scene file either loads (then runs a frame) or is refused with the old scene
// intact. Nothing may crash, leak or trip the sanitizers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/template.h"
#include "engine/setup/modules.h"
#include "fuzz/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_template: %s\n", what.c_str());
    std::abort();
}

// A resources folder of our own whose Scenes/ holds the input, with the game's art, fonts, sounds
// and prefabs linked in so that names in the input resolve as they would in the game.
const fs::path& ResourcesDir() {
    static const fuzzsupport::ScratchDir dir("fizz-fuzz-template");
    static const bool made = [] {
        const fs::path& d = dir.path();
        fs::create_directories(d / "res" / "Scenes");
        const fs::path real = FIZZ_RESOURCES_DIR;
        for (const char* sub : {"Atlas", "Data", "Fonts", "GUI", "Music", "Prefab", "Texture"}) {
            std::error_code ec;
            if (fs::exists(real / sub)) fs::create_directory_symlink(real / sub, d / "res" / sub, ec);
        }
        std::ofstream(d / "res" / "Scenes" / "Empty.json") << R"({"name": "Empty", "roots": []})";
        return true;
    }();
    (void)made;
    return dir.path();
}

void StartEngine() {
    static bool started = false;
    if (started) return;
    started = true;
    if (!std::getenv("FIZZ_FUZZ_LOG")) eng::Log::SetQuiet(true);
    eng::EngineOptions o;
    o.headless = true;
    o.width = 108;  // a tenth of the reference canvas: every draw path runs, on few pixels
    o.height = 192;
    o.audio = true;
    o.audioUnheard = true;      // the mixer path too
    o.renderEveryFrame = true;  // draw the built tree too, not only lay it out
    o.fixedSeed = true;
    o.seed = 1;
    o.firstScene = "Empty";
    o.resourcesDir = ResourcesDir() / "res";
    o.dataDir = ResourcesDir() / "data";
    eng::InstallEngineModules();
    if (!eng::Engine::Init(o)) Fail("the engine did not start");
}

void AsTemplate(const eng::Json& j) {
    eng::Node* scratch = eng::Node::Create("FuzzScratch");
    std::string error;
    const bool valid = eng::ValidateNodeJson(j, error);
    eng::Node* built = eng::InstantiateJson(j, scratch, "fuzz");
    if (!valid && built) Fail("a template the validator refused was built (" + error + ")");
    if (!built && scratch->childCount() != 0) Fail("a refused template left nodes behind");
    if (built && (built->parent() != scratch || scratch->childCount() != 1))
        Fail("a built template is not the scratch root's one child");
    if (built) {
        (void)built->Serialize();
        eng::Engine::RunFrame();
    }
    eng::Node::Destroy(scratch);
    eng::Engine::RunFrame();
}

void AsScene(const std::string& text) {
    const fs::path file = ResourcesDir() / "res" / "Scenes" / "Fuzz.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    eng::Node* keeper = eng::Node::Create("FuzzKeeper");
    eng::Handle<eng::Node> keep = keeper->handle();
    const bool loaded = eng::SceneManager::LoadSceneNow("Fuzz");
    if (!loaded && (!keep || eng::SceneManager::activeSceneName() != "Empty"))
        Fail("a refused scene still replaced the old one");
    if (loaded && keep) Fail("a loaded scene kept a root of the old one");
    if (loaded) eng::Engine::RunFrame();
    eng::SceneManager::DestroyAll();
    if (!eng::SceneManager::LoadSceneNow("Empty")) Fail("the empty scene did not load");
    eng::Engine::RunFrame();
}

}  // namespace

// The engine stays up for the whole process, so the check at exit would only see the caches that
// static teardown drops; libFuzzer's own check after every input still runs.
extern "C" const char* __asan_default_options() {
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartEngine();
    std::string text(reinterpret_cast<const char*>(data), size);
    eng::Json j = eng::Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!j.is_discarded()) AsTemplate(j);
    AsScene(text);
    return 0;
}
