/*
 * Keeps shared object pools in two registries, one keyed by a caller's name and one by an integer
 * id handed out on registration. The overloads that take a model build a CCPool and pass it on to
 * the overload that registers it. Removal takes a pool out of its map and then releases it, and
 * clearing goes through that same removal key by key, sparing names marked persistent.
 */
#include "data/cach_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "framework/cc_log.h"

namespace {

struct CachState {
    std::map<std::string, std::shared_ptr<CCPool>> NamedCachPool;
    std::map<int, std::shared_ptr<CCPool>> UnNamedCachPool;
    std::vector<std::string> PersistentCachPool;
    int poolCount = 0;
    CachState() { CCLog::I("CachSystem Awake"); }
};

CachState& State() {
    return eng::RunState<CachState>();
}

// Removals don't lower the counter: the first pool gets 1, and once it is removed the next still
// gets 2.
int GenerateUid() {
    return ++State().poolCount;
}

bool IsPersistent(const std::string& name) {
    const auto& list = State().PersistentCachPool;
    return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

// The name needs no pool yet, and its mark outlives removal. It only holds off ClearNamedPool;
// Remove by name still releases the pool.
void CachSystem::MarkAsPersistent(const std::string& poolName) {
    if (!IsPersistent(poolName)) State().PersistentCachPool.push_back(poolName);
}

int CachSystem::Add(std::shared_ptr<CCPool> ccPool) {
    const int id = GenerateUid();
    State().UnNamedCachPool[id] = std::move(ccPool);
    return id;
}

int CachSystem::Add(CCPool::Item poolModel, int modelCount) {
    return Add(std::make_shared<CCPool>(std::move(poolModel), modelCount));
}

std::shared_ptr<CCPool> CachSystem::Add(const std::string& poolName, std::shared_ptr<CCPool> ccPool) {
    auto& named = State().NamedCachPool;
    // The first pool under a name stays; the caller gets null and must check for it.
    if (named.count(poolName)) {
        CCLog::E("CachSystem: a pool named \"" + poolName + "\" is already registered");
        return nullptr;
    }
    named[poolName] = ccPool;
    return ccPool;
}

std::shared_ptr<CCPool> CachSystem::Add(const std::string& poolName, CCPool::Item poolModel, int modelCount) {
    return Add(poolName, std::make_shared<CCPool>(std::move(poolModel), modelCount));
}

void CachSystem::Remove(const std::string& poolName) {
    auto& named = State().NamedCachPool;
    auto it = named.find(poolName);
    if (it == named.end()) return;
    // Unregistered before Release, so a lookup made during the release no longer finds this pool.
    std::shared_ptr<CCPool> pool = std::move(it->second);
    named.erase(it);
    if (pool) pool->Release();
}

void CachSystem::Remove(int poolId) {
    auto& unnamed = State().UnNamedCachPool;
    auto it = unnamed.find(poolId);
    if (it == unnamed.end()) return;
    std::shared_ptr<CCPool> pool = std::move(it->second);
    unnamed.erase(it);
    if (pool) pool->Release();
}

void CachSystem::ClearUnNamedPool() {
    // Keys are copied first because Remove erases from the map this loop walks.
    std::vector<int> ids;
    for (const auto& [id, pool] : State().UnNamedCachPool) ids.push_back(id);
    for (int id : ids) Remove(id);
}

void CachSystem::ClearNamedPool() {
    std::vector<std::string> names;
    for (const auto& [name, pool] : State().NamedCachPool)
        if (!IsPersistent(name)) names.push_back(name);
    for (const auto& name : names) Remove(name);
}

void CachSystem::Clear() {
    ClearUnNamedPool();
    ClearNamedPool();
}

std::shared_ptr<CCPool> CachSystem::Get(const std::string& poolName) {
    auto& named = State().NamedCachPool;
    // Unlike operator[], find leaves no null entry behind that would make a later Add refuse the
    // name.
    auto it = named.find(poolName);
    return it == named.end() ? nullptr : it->second;
}

std::shared_ptr<CCPool> CachSystem::Get(int poolId) {
    auto& unnamed = State().UnNamedCachPool;
    auto it = unnamed.find(poolId);
    return it == unnamed.end() ? nullptr : it->second;
}

size_t CachSystem::NamedCount() {
    return State().NamedCachPool.size();
}
size_t CachSystem::UnNamedCount() {
    return State().UnNamedCachPool.size();
}
