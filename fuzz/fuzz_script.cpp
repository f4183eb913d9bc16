// An arbitrary --script file: ScriptRunner::Load either refuses it (a logged error) or accepts
// steps whose numbers are finite and bounded and whose screenshots stay inside the screenshot
// folder; an accepted script then runs for a few frames of a headless engine (no game: clicks
// find no node) without tripping the sanitizers, and writes nothing outside that folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/script_runner.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/setup/modules.h"
#include "fuzz/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_script: %s\n", what.c_str());
    std::abort();
}

const fs::path& Scratch() {
    static const fuzzsupport::ScratchDir dir("fizz-fuzz-script");
    return dir.path();
}

// Every file under `dir`, counted.
size_t FilesUnder(const fs::path& dir) {
    std::error_code ec;
    size_t n = 0;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        n += it->is_regular_file(ec);
    return n;
}

}  // namespace

// The engine left up at exit is not a leak to report (libFuzzer's check after each input still runs).
extern "C" const char* __asan_default_options() {
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        if (!std::getenv("FIZZ_FUZZ_LOG")) eng::Log::SetQuiet(true);
        eng::EngineOptions o;
        o.headless = true;
        o.width = 108;
        o.height = 192;
        o.audio = false;
        o.dataDir = Scratch() / "data";
        o.resourcesDir = FIZZ_RESOURCES_DIR;
        o.firstScene.clear();
        // The engine stays up at exit: shutting it down during static teardown would free the GUI's
        // nodes after statics they use are gone (see fuzz_template).
        eng::InstallEngineModules();
        if (!eng::Engine::Init(o)) Fail("the engine did not start");
        return true;
    }();
    (void)ready;
    const fs::path file = Scratch() / "script.json";
    const fs::path shots = Scratch() / "out" / "shots";
    std::error_code ec;
    fs::remove_all(Scratch() / "out", ec);
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));

    ScriptRunner runner;
    if (!runner.Load(file.string(), shots.string())) return 0;
    runner.Start();
    for (int frame = 0; frame < 8 && !runner.finished(); ++frame) eng::Engine::RunFrame();
    // Everything the script wrote is inside its screenshot folder.
    if (FilesUnder(Scratch() / "out") != FilesUnder(shots))
        Fail("a screenshot was written outside its folder");
    return 0;
}
