// An arbitrary prefs.json in the data folder: the store reads it (or sets it aside in the backups
// folder and starts empty; nesting past the depth limit included), answers every typed read, and
// saves a file that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "fuzz/scratch_dir.h"

namespace {

const std::filesystem::path& DataDir() {
    static const fuzzsupport::ScratchDir dir("fizz-fuzz-prefs");
    return dir.path();
}

// Keys the game reads, plus whatever keys the file has.
std::vector<std::string> KeysOf(const std::string& text) {
    std::vector<std::string> keys = {"curUser", "curScene", "musicOn", "soundOn", "", "a"};
    auto j = eng::ParseJson<eng::OrderedJson>(text, false);
    if (j.is_object())
        for (auto it = j.begin(); it != j.end() && keys.size() < 64; ++it) keys.push_back(it.key());
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!std::getenv("FIZZ_FUZZ_LOG")) eng::Log::SetQuiet(true);
    const auto& dir = DataDir();
    std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(dir / "prefs.json", std::ios::binary | std::ios::trunc);
        out << text;
    }
    eng::Prefs::SetDataDir(dir);
    eng::Prefs::Reload();

    struct Read {
        std::string s;
        int i;
        float f;
        bool has;
    };
    std::vector<std::string> keys = KeysOf(text);
    std::vector<Read> before;
    for (const auto& k : keys)
        before.push_back({eng::Prefs::GetString(k, "-"), eng::Prefs::GetInt(k, -7),
                          eng::Prefs::GetFloat(k, -7.5f), eng::Prefs::HasKey(k)});

    // What the store holds must survive a save and a fresh read unchanged.
    if (!eng::Prefs::Save()) {
        std::fprintf(stderr, "fuzz_prefs: Save failed\n");
        std::abort();
    }
    eng::Prefs::Reload();
    for (size_t n = 0; n < keys.size(); ++n) {
        const auto& k = keys[n];
        Read after{eng::Prefs::GetString(k, "-"), eng::Prefs::GetInt(k, -7), eng::Prefs::GetFloat(k, -7.5f),
                   eng::Prefs::HasKey(k)};
        const Read& b = before[n];
        bool sameFloat = after.f == b.f || (after.f != after.f && b.f != b.f);
        if (after.s != b.s || after.i != b.i || !sameFloat || after.has != b.has) {
            std::fprintf(stderr, "fuzz_prefs: key \"%s\" changed across save and reload\n", k.c_str());
            std::abort();
        }
    }

    // The store keeps working after a write on top of what was read.
    eng::Prefs::SetInt("fuzz.counter", eng::Prefs::GetInt("fuzz.counter") + 1);
    eng::Prefs::SetString("fuzz.text", text.substr(0, 64));
    eng::Prefs::DeleteKey(keys.back());
    if (!eng::Prefs::Save()) {
        std::fprintf(stderr, "fuzz_prefs: Save after a write failed\n");
        std::abort();
    }

    std::error_code ec;
    std::filesystem::remove_all(eng::Prefs::BackupDir(), ec);
    return 0;
}
