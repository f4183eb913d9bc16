/*
 * Finds a table by name, asking the installed source if there is one and otherwise a cache that is
 * filled on demand. The default loader keeps failures as well as tables, so a repeated request for
 * either is answered from the cache.
 */
#include "data/data_tables.h"

#include <map>
#include <memory>

#include "engine/core/engine.h"
#include "framework/cc_log.h"

namespace {

struct Tables {
    DataTableSource source;
    /// Loaded by the default loader; null entries remember a missing or unreadable file.
    std::map<std::string, std::unique_ptr<CCMap>, std::less<>> cache;
};

Tables& T() {
    return eng::RunState<Tables>();
}

const CCMap* LoadDefault(const std::string& name) {
    auto& cache = T().cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second.get();
    std::unique_ptr<CCMap> table;
    try {
        if (auto map = CCMap::Read(name)) {
            table = std::make_unique<CCMap>(std::move(*map));
        } else {
            CCLog::E("DataTable: no data file \"Data/" + name + "\"");
        }
    } catch (const std::exception& e) {
        CCLog::E("DataTable: \"Data/" + name + "\" is unreadable: " + e.what());
    }
    // A failed load is stored as null, so later requests return null without another read or log
    // line. Each table sits behind its own pointer, so adding others does not move it.
    return cache.emplace(name, std::move(table)).first->second.get();
}

}  // namespace

const CCMap* DataTable(const std::string& name) {
    // An installed source has the last word: a null from it is not retried with the default
    // loader.
    if (T().source) return T().source(name);
    return LoadDefault(name);
}

void SetDataTableSource(DataTableSource source) {
    T().source = std::move(source);
}

CCMap DataRecord(const std::string& table, const std::string& member) {
    const CCMap* map = DataTable(table);
    if (!map) return CCMap();
    return map->QueryMap(member);
}
