#pragma once
// DataSystem: the keeper of the player's persistent state (a static service).
//
// At launch Init reads the player's record from the preferences store ("curUser", compact JSON)
// or starts from CCConfig::USER_DATA, and wraps it in the one CCUser that every screen and the
// level controller share:
//
//   CCUser& user = DataSystem::GetUser();
//   if (user.Cost(CostType::coin, price)) { user.AddInfo("bomb", 1); DataSystem::SaveUser(); }
//
// A change is persistent only after the next SaveUser, which writes the whole record and flushes
// the store to disk. Beside the record it keeps run-time values that live only while the app
// runs ("selectLevel"), a second persisted record (the scene record, "curScene") and thin
// wrappers around the preferences store.
//
// Loading checks the stored record against its shape (record_schema.h): a value of the wrong type
// or out of range is reset to its key's default, the rest of the record is kept, one error line
// names each key and its fault, and the original text is kept in the backups folder
// (eng::Prefs::SetAside). A record that cannot be read at all is kept there too and the record
// starts from the default text. After loading, no read of a known key can fail.
//
// A record stored more than once in the store (a duplicated key) is read from the copy that loads.
// When the store refuses saving (an unreadable preferences file, a platform without storage) or
// a save fails (a read-only or full disk, a failed rename), the player is told once a run with the
// tip CannotSaveTip (asked for on the bus, CCConfig::MsgKey::SHOW_TIP, which the GUI answers); the progress
// stays in memory and the next save tries again.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/cc_user.h"
#include "data/record_schema.h"
#include "framework/cc_map.h"
#include "framework/cc_scene.h"

class DataSystem {
  public:
    /// Once: logs "DataSystem Awake", makes the run-time values and loads the user. A second call
    /// does nothing.
    static void Init();
    static bool running();
    /// Forgets the loaded records and run-time values, so the next Init or GetUser loads again
    /// (fuzzing and tests). Nothing may still hold the old record.
    static void Unload();

    /// The player's record (loaded on first use).
    static CCUser& GetUser();
    /// Stores the record's JSON under "curUser" and flushes the store. False when there is no
    /// record yet or the store could not be written.
    static bool SaveUser();
    /// The scene record, a data record without a scene node (loaded on first use).
    static CCScene& GetScene();
    /// As SaveUser, for the scene record under "curScene".
    static bool SaveScene();

    // --- the preferences store: each Save flushes; Load gives "" / 0 / 0.0 when absent ---
    static void Save(const std::string& key, const std::string& value);
    static void Save(const std::string& key, const char* value) {
        Save(key, std::string(value ? value : ""));
    }
    static void Save(const std::string& key, int value);
    static void Save(const std::string& key, float value);
    static void Load(const std::string& key, std::string& result);
    static void Load(const std::string& key, int& result);
    static void Load(const std::string& key, float& result);

    // --- run-time values (never persisted) ---
    template <class T>
    static T SetRuntimeData(std::string_view key, T value) {
        return RuntimeData().Set(key, std::move(value));
    }
    /// The value as T; 0 / empty when absent. An int reads either integer width.
    template <class T>
    static T GetRuntimeData(std::string_view key) {
        if constexpr (std::is_same_v<T, int>) {
            return RuntimeData().GetInt(key);
        } else {
            return RuntimeData().Query<T>(key);
        }
    }
    /// Adds to the stored number (absent counts as 0); returns the new value.
    static int AddRuntimeData(std::string_view key, int value) { return RuntimeData().Add(key, value); }
    static float AddRuntimeData(std::string_view key, float value) { return RuntimeData().Add(key, value); }

    /// The tip shown once when progress cannot be saved.
    static constexpr std::string_view CannotSaveTip = "Progress cannot be saved";
    /// Shows CannotSaveTip once per run when the store refuses saving or a save failed (Init and
    /// every failed save call it; a platform's refusal, eng::Prefs::RefuseSaving, and its failed
    /// flush, eng::Prefs::ReportSaveFailure, are told the same way).
    static void NoticeCannotSave();

    /// The data table `name` (see data_tables.h).
    static const CCMap* GetDataTable(const std::string& name);

  private:
    static CCMap& RuntimeData();
    static void InitData();
    static void InitUser();
    static void InitScene();
    /// The parse of the stored text under `prefKey`, repaired by `repair`, or of `defaultText`
    /// when nothing (readable) is stored.
    static std::shared_ptr<CCMap> LoadRecord(std::string_view prefKey, std::string_view defaultText,
                                             std::vector<RecordFault> (*repair)(CCMap&));
};
