#include "data/data_system.h"

#include <filesystem>
#include <optional>

#include "data/data_tables.h"
#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "framework/cc_config.h"
#include "framework/cc_log.h"
#include "framework/msg_system.h"

namespace {

struct State {
    bool running = false;
    std::unique_ptr<CCUser> user;
    std::shared_ptr<CCMap> userData;  // the same map is the user's info record
    std::unique_ptr<CCScene> scene;
    std::shared_ptr<CCMap> sceneData;
    std::unique_ptr<CCMap> runtimeData;
    bool toldCannotSave = false;
};

State& S() {
    return eng::RunState<State>();
}

// Keeps a stored text that is set aside as a new file in the backups folder. When even that is
// impossible nothing may be saved over the original, so saving is refused.
// A backup that still loads as a record: rotation keeps the newest of those.
bool LoadsAsRecord(std::string_view text) {
    try {
        (void)CCMap::Parse(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string KeepAside(const std::string& key, const std::string& text) {
    const std::filesystem::path file = eng::Prefs::SetAside(key, text, LoadsAsRecord);
    if (file.empty()) {
        eng::Prefs::RefuseSaving("the damaged saved record \"" + key + "\" could not be backed up");
        return "nowhere (saving is off so the original stays in the store)";
    }
    return file.string();
}

bool Store(std::string_view key, const CCMap* data) {
    if (!data) return false;
    eng::Prefs::SetString(std::string(key), CCMap::Stringify(*data));
    if (!eng::Prefs::Save()) {
        CCLog::E("DataSystem: \"" + std::string(key) + "\" could not be written to disk; kept in memory");
        DataSystem::NoticeCannotSave();
        return false;
    }
    return true;
}

// The stored text of a record, and whether it was stored as that text (not as the object).
struct StoredRecord {
    std::string text;
    bool asText = true;
};

StoredRecord ReadStored(const std::string& stored) {
    const eng::OrderedJson value = eng::ParseJson<eng::OrderedJson>(stored, false);
    if (value.is_string()) return {value.get<std::string>(), true};
    return {stored, false};
}

// Of several copies of a record in the store (a key written twice), the last that loads without
// a fault, else the last that loads at all, else the last.
size_t PickCopy(const std::vector<std::string>& copies, std::vector<RecordFault> (*repair)(CCMap&)) {
    std::optional<size_t> loads;
    for (size_t i = copies.size(); i-- > 0;) {
        const eng::OrderedJson value = eng::ParseJson<eng::OrderedJson>(copies[i], false);
        if (!value.is_string() && !value.is_object()) continue;
        try {
            CCMap record = CCMap::Parse(ReadStored(copies[i]).text);
            if (repair(record).empty()) return i;
            if (!loads) loads = i;
        } catch (const std::exception&) {
        }
    }
    return loads.value_or(copies.size() - 1);
}

}  // namespace

void DataSystem::Init() {
    State& s = S();
    if (s.running) return;
    CCLog::I("DataSystem Awake");
    s.running = true;
    InitData();
    InitUser();
    NoticeCannotSave();
    eng::Prefs::SetRefusalListener([] { NoticeCannotSave(); });
}

bool DataSystem::running() {
    return S().running;
}

void DataSystem::Unload() {
    S() = State{};
}

void DataSystem::InitData() {
    S().runtimeData = std::make_unique<CCMap>();
}

CCMap& DataSystem::RuntimeData() {
    if (!S().runtimeData) InitData();
    return *S().runtimeData;
}

std::shared_ptr<CCMap> DataSystem::LoadRecord(std::string_view prefKey, std::string_view defaultText,
                                              std::vector<RecordFault> (*repair)(CCMap&)) {
    const std::string key(prefKey);
    if (!eng::Prefs::HasKey(key)) return std::make_shared<CCMap>(CCMap::Parse(defaultText));
    // The record is stored as its JSON text. A record stored as the object itself (a hand edit)
    // is read as it is; any other value cannot be a record. Stored more than once, the copy that
    // loads is taken (the store kept the whole file as a backup).
    const std::vector<std::string> copies = eng::Prefs::GetJsonCopies(key);
    if (copies.empty()) return std::make_shared<CCMap>(CCMap::Parse(defaultText));
    const size_t pick = PickCopy(copies, repair);
    const std::string stored = copies[pick];
    if (copies.size() > 1) {
        CCLog::W("DataSystem: the saved record \"" + key + "\" is stored " + std::to_string(copies.size()) +
                 " times; copy " + std::to_string(pick + 1) + " is taken");
        const StoredRecord chosen = ReadStored(stored);
        if (chosen.asText) eng::Prefs::SetString(key, chosen.text);
    }
    const eng::OrderedJson value = eng::ParseJson<eng::OrderedJson>(stored, false);
    const std::string text = value.is_string() ? value.get<std::string>() : stored;
    std::shared_ptr<CCMap> record;
    try {
        if (!value.is_string() && !value.is_object())
            throw CCMapParseError(std::string("stored as ") + value.type_name() +
                                  ", not as the record's text");
        record = std::make_shared<CCMap>(CCMap::Parse(text));
    } catch (const std::exception& e) {
        const std::string kept = KeepAside(key, text);
        CCLog::E("DataSystem: the saved record \"" + key + "\" is unreadable (" + e.what() + "); kept in " +
                 kept + ", starting from the default record");
        return std::make_shared<CCMap>(CCMap::Parse(defaultText));
    }
    if (!value.is_string())
        CCLog::W("DataSystem: the saved record \"" + key +
                 "\" is stored as a JSON object; read as the record");
    const std::vector<RecordFault> faults = repair(*record);
    if (!faults.empty()) {
        const std::string kept = KeepAside(key, text);
        CCLog::E(
            "DataSystem: the saved record \"" + key + "\" has values that do not fit, each reset to its " +
            "default (the rest is kept; the original is kept in " + kept + "): " + DescribeFaults(faults));
    }
    return record;
}

void DataSystem::NoticeCannotSave() {
    bool& told = S().toldCannotSave;
    std::string why = eng::Prefs::SavingRefused();
    if (why.empty()) why = eng::Prefs::SaveFailure();
    if (why.empty() || told) return;
    told = true;
    CCLog::W("DataSystem: progress cannot be saved: " + why);
    MsgSystem::Dispatch(CCConfig::MsgKey::SHOW_TIP, {std::string(CannotSaveTip)});
}

void DataSystem::InitUser() {
    State& s = S();
    s.userData = LoadRecord(CCConfig::KEY_FOR_USER_PREF, CCConfig::USER_DATA, RepairUserRecord);
    s.user = std::make_unique<CCUser>(s.userData);
    // The record is in place before its first use, which may already save it (a new sign-in week).
    s.user->Init();
}

CCUser& DataSystem::GetUser() {
    if (!S().user) InitUser();
    return *S().user;
}

bool DataSystem::SaveUser() {
    return Store(CCConfig::KEY_FOR_USER_PREF, S().userData.get());
}

void DataSystem::InitScene() {
    State& s = S();
    s.sceneData = LoadRecord(CCConfig::KEY_FOR_SCENE_PREF, CCConfig::SCENE_DATA, RepairSceneRecord);
    // A data record only: without a level node there are no layers or pools to build, so it is
    // not taken into use.
    s.scene = std::make_unique<CCScene>(s.sceneData, nullptr);
}

CCScene& DataSystem::GetScene() {
    if (!S().scene) InitScene();
    return *S().scene;
}

bool DataSystem::SaveScene() {
    return Store(CCConfig::KEY_FOR_SCENE_PREF, S().sceneData.get());
}

void DataSystem::Save(const std::string& key, const std::string& value) {
    eng::Prefs::SetString(key, value);
    eng::Prefs::Save();
}

void DataSystem::Save(const std::string& key, int value) {
    eng::Prefs::SetInt(key, value);
    eng::Prefs::Save();
}

void DataSystem::Save(const std::string& key, float value) {
    eng::Prefs::SetFloat(key, value);
    eng::Prefs::Save();
}

void DataSystem::Load(const std::string& key, std::string& result) {
    result = eng::Prefs::GetString(key, "");
}
void DataSystem::Load(const std::string& key, int& result) {
    result = eng::Prefs::GetInt(key, 0);
}
void DataSystem::Load(const std::string& key, float& result) {
    result = eng::Prefs::GetFloat(key, 0.0f);
}

const CCMap* DataSystem::GetDataTable(const std::string& name) {
    return DataTable(name);
}
