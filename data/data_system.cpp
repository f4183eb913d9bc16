#include "data/data_system.h"

#include <filesystem>
#include <fstream>

#include "data/data_tables.h"
#include "engine/core/prefs.h"
#include "framework/cc_config.h"
#include "framework/cc_log.h"

namespace {

struct State {
    bool running = false;
    std::unique_ptr<CCUser> user;
    std::shared_ptr<CCMap> userData;  // the same map is the user's info record
    std::unique_ptr<CCScene> scene;
    std::shared_ptr<CCMap> sceneData;
    std::unique_ptr<CCMap> runtimeData;
};

State& S() {
    static State s;
    return s;
}

// Keeps an unreadable stored text where a person can find it: under "<key>.corrupt" in the
// store and in "<key>.corrupt.txt" in the data folder.
void KeepUnreadable(const std::string& key, const std::string& text) {
    const std::string asideKey = key + ".corrupt";
    eng::Prefs::SetString(asideKey, text);
    eng::Prefs::Save();
    const std::filesystem::path file = eng::Prefs::DataDir() / (asideKey + ".txt");
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) CCLog::E("DataSystem: could not write " + file.string());
}

bool Store(std::string_view key, const CCMap* data) {
    if (!data) return false;
    eng::Prefs::SetString(std::string(key), CCMap::Stringify(*data));
    if (!eng::Prefs::Save()) {
        CCLog::E("DataSystem: \"" + std::string(key) + "\" could not be written to disk");
        return false;
    }
    return true;
}

}  // namespace

void DataSystem::Init() {
    State& s = S();
    if (s.running) return;
    CCLog::I("DataSystem Awake");
    s.running = true;
    InitData();
    InitUser();
}

bool DataSystem::running() {
    return S().running;
}

void DataSystem::InitData() {
    S().runtimeData = std::make_unique<CCMap>();
}

CCMap& DataSystem::RuntimeData() {
    if (!S().runtimeData) InitData();
    return *S().runtimeData;
}

std::shared_ptr<CCMap> DataSystem::LoadRecord(std::string_view prefKey, std::string_view defaultText) {
    const std::string key(prefKey);
    if (eng::Prefs::HasKey(key)) {
        const std::string text = eng::Prefs::GetString(key);
        try {
            return std::make_shared<CCMap>(CCMap::Parse(text));
        } catch (const std::exception& e) {
            CCLog::E("DataSystem: the saved record \"" + key + "\" is unreadable (" + e.what() +
                     "); kept as \"" + key + ".corrupt\", starting from the default record");
            KeepUnreadable(key, text);
        }
    }
    return std::make_shared<CCMap>(CCMap::Parse(defaultText));
}

void DataSystem::InitUser() {
    State& s = S();
    s.userData = LoadRecord(CCConfig::KEY_FOR_USER_PREF, CCConfig::USER_DATA);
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
    s.sceneData = LoadRecord(CCConfig::KEY_FOR_SCENE_PREF, CCConfig::SCENE_DATA);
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
