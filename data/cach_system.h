#pragma once
// CachSystem: pools whose lifetime follows the current scene. A pool is registered under a name
// or under a generated number; Clear (run before every scene change) releases every registered
// pool except the named ones marked persistent.
//
//   CachSystem::MarkAsPersistent("GraphicPool");
//   CachSystem::Add("GraphicPool", pool);
//   int id = CachSystem::Add(std::make_shared<CCPool>(model, 4));
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/cc_pool.h"

class CachSystem {
  public:
    /// Keeps the named pool through Clear (the name need not be registered yet).
    static void MarkAsPersistent(const std::string& poolName);

    /// Registers the pool under a new number (1, 2, ...; never reused) and returns it.
    static int Add(std::shared_ptr<CCPool> ccPool);
    /// Makes a pool of modelCount instances from the model and registers it under a new number.
    static int Add(CCPool::Item poolModel, int modelCount);
    /// Registers the pool under the name and returns it. A name already registered is refused:
    /// an error is logged, the first pool stays, and null is returned.
    static std::shared_ptr<CCPool> Add(const std::string& poolName, std::shared_ptr<CCPool> ccPool);
    static std::shared_ptr<CCPool> Add(const std::string& poolName, CCPool::Item poolModel, int modelCount);

    /// Releases (CCPool::Release) and unregisters; nothing when not registered.
    static void Remove(const std::string& poolName);
    static void Remove(int poolId);

    static void ClearUnNamedPool();
    /// Every named pool that is not persistent.
    static void ClearNamedPool();
    static void Clear();

    static std::shared_ptr<CCPool> Get(const std::string& poolName);
    static std::shared_ptr<CCPool> Get(int poolId);
    static size_t NamedCount();
    static size_t UnNamedCount();
};
