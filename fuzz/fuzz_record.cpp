// An arbitrary saved player record: the text stored under "curUser" goes through the data
// system's load (checked against the record's shape, repaired, set aside when unreadable), then
// through every read and write the screens, the level and the purchase ledger make of it. No
// CCMapTypeError (or anything else) may escape: after loading, no read of the record can fail.
// The record saves, and what it saved loads back to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/data_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/setup/modules.h"
#include "framework/cc_config.h"
#include "fuzz/scratch_dir.h"
#include "screens/purchase_ledger.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_record: %s\n", what.c_str());
    std::abort();
}

const std::filesystem::path& DataDir() {
    static const fuzzsupport::ScratchDir dir("fizz-fuzz-record");
    return dir.path();
}

// The whole numbers the game reads from the record.
std::vector<std::string> IntKeys() {
    std::vector<std::string> keys = {"id",
                                     "coin",
                                     "gold",
                                     "hasPlayedLevel",
                                     "score",
                                     "bomb",
                                     "wind",
                                     "scoreUp",
                                     "interInternalTime",
                                     "refreshDateOfSign",
                                     "lastHealTime",
                                     "hp",
                                     "mp",
                                     "ph"};
    for (int d = 0; d < CCUser::SignInDays; ++d) keys.push_back("signDate" + std::to_string(d));
    for (int n = 1; n <= CCConfig::LimitLevel; ++n) keys.push_back("level" + std::to_string(n) + "score");
    return keys;
}

std::vector<int> ReadEverything(CCUser& user) {
    static const std::vector<std::string> keys = IntKeys();
    std::vector<int> values;
    for (const auto& k : keys) values.push_back(user.GetInfo(k));
    (void)user.GetSignInfo();
    for (int d = -1; d <= CCUser::SignInDays; ++d) (void)user.HasSignInDay(d);
    (void)user.NeedRefreshSignInData();
    (void)user.GetInfo<std::string>("name");
    (void)user.GetInfo<std::string>(PurchaseLedger::RecordKey);
    (void)PurchaseLedger::AlreadyCredited("INGOT0001@1");
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        if (!std::getenv("FIZZ_FUZZ_LOG")) eng::Log::SetQuiet(true);
        eng::EngineOptions o;
        o.dataDir = DataDir();
        eng::InstallEngineModules();
        eng::Engine::InitForTests(o);
        std::atexit(eng::Engine::Shutdown);
        return true;
    }();
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::error_code ec;
    std::filesystem::remove_all(eng::Prefs::BackupDir(), ec);
    eng::Prefs::DeleteAll();
    eng::Prefs::SetString(std::string(CCConfig::KEY_FOR_USER_PREF), text);

    DataSystem::Unload();
    DataSystem::Init();
    CCUser& user = DataSystem::GetUser();
    (void)ReadEverything(user);

    // The writes the game makes on top: rewards, purchases, item use, scores.
    user.Cost(CostType::coin, -user.GetInfo("coin"));
    user.Cost(CostType::gold, 1);
    user.AddInfo("bomb", INT32_MAX);
    if (user.GetInfo("wind") > 0) user.AddInfo("wind", -1);  // an item is used only when there is one
    user.SetInfo("level1score", user.GetInfo("level1score") + 0);
    (void)user.SignIn(3);
    const std::vector<int> written = ReadEverything(user);
    if (!DataSystem::SaveUser()) Fail("the record could not be saved");

    // What was saved loads back as it was, without a fault to repair or set aside.
    const auto backups = [&] {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e :
             std::filesystem::directory_iterator(eng::Prefs::BackupDir(), ec))
            ++n;
        return n;
    };
    const size_t before = backups();
    DataSystem::Unload();
    CCUser& again = DataSystem::GetUser();
    if (ReadEverything(again) != written) Fail("the saved record reads back differently");
    if (const size_t after = backups(); after != before)
        Fail("the game's own saved record was set aside on loading (" + std::to_string(before) +
             " backups, then " + std::to_string(after) + ")");
    DataSystem::Unload();
    return 0;
}
