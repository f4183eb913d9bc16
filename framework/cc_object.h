#pragma once
// The object model: the reuse protocol every pooled thing follows, the scene-object contract of
// the level's pieces, and the record-carrying base of the player record and the level registry.
//
// Reuse protocol (Object Pool): construct, Init (first use: OnFirstUse), Put into a pool
// (OnRecycle); each time it is taken out its owner calls Init again (OnReuse); back in the pool,
// OnRecycle; dropped for good, OnRelease.
//
// Pools and registries share pooled objects through std::shared_ptr<IReuseObject>. A component
// belongs to its node, so it is shared without ownership (ShareComponent); the pools watch its
// life and skip it once its node is gone.
#include <memory>
#include <string>

#include "engine/core/handle.h"
#include "framework/callback.h"
#include "framework/cc_map.h"
#include "framework/scene_types.h"

namespace eng {
class Node;
}

class IReuseObject {
  public:
    virtual ~IReuseObject() = default;
    virtual bool HasUsed() const = 0;
    virtual void SetHasUsed(bool used) = 0;
    /// The object's id within its owner.
    virtual const std::string& EntityId() const = 0;
    virtual void SetEntityId(std::string id) = 0;
    /// First use or reuse.
    virtual void Init() = 0;
    virtual void OnFirstUse() = 0;
    virtual void OnReuse() = 0;
    virtual void OnRecycle() = 0;
    virtual void OnRelease() = 0;
    /// A fresh, default-constructed object of the same class, for a pool that must grow. A class
    /// that is pooled as a plain object (not as a component on a node) overrides this:
    ///   std::shared_ptr<IReuseObject> CreateSibling() const override { return std::make_shared<Spark>(); }
    /// The default gives null: such a pool cannot grow.
    virtual std::shared_ptr<IReuseObject> CreateSibling() const { return nullptr; }
};

/// A level piece (ball, fruit, chocolate).
class ISceneObject : public virtual IReuseObject {
  public:
    virtual SceneObjType GetSceneObjType() const = 0;
    virtual void SetSceneObjType(SceneObjType type) = 0;
    /// The node that shows it.
    virtual eng::Node* GetNode() const = 0;
    virtual void SetNode(eng::Node* node) = 0;
    /// Called by CCScene::AddObj before the object is registered: its ball type and number.
    /// Pieces without them ignore it.
    virtual void SetPlacement(int /*ballType*/, int /*number*/) {}
};

class ITouchListener {
  public:
    virtual ~ITouchListener() = default;
    virtual void RegisterTouchEvents() = 0;
    virtual void UnregisterTouchEvents() = 0;
    virtual void OnTouchStart(const Args& args) = 0;
    virtual void OnTouchMove(const Args& args) = 0;
    virtual void OnTouchCancel(const Args& args) = 0;
    virtual void OnTouchEnd(const Args& args) = 0;
};

class ISwitchScene {
  public:
    virtual ~ISwitchScene() = default;
    virtual void MarkAsPersistent(const Args& args) = 0;
    virtual void OnSceneExit() = 0;
    virtual void OnSceneEnter() = 0;
};

class IAutoRelease {
  public:
    virtual ~IAutoRelease() = default;
    virtual void AutoRelease() = 0;
};

/// Base of reusable objects: the used flag, the id and Init.
class CCObject : public virtual IReuseObject {
  public:
    bool HasUsed() const override { return hasUsed_; }
    void SetHasUsed(bool used) override { hasUsed_ = used; }
    const std::string& EntityId() const override { return entityId_; }
    void SetEntityId(std::string id) override { entityId_ = std::move(id); }
    /// OnReuse when used before; otherwise OnFirstUse, after which HasUsed becomes true.
    void Init() override;

  protected:
    CCObject() = default;

  private:
    bool hasUsed_ = false;
    std::string entityId_;
};

/// A reusable object without data; the hooks do nothing.
class CCStaticObject : public CCObject {
  public:
    void OnFirstUse() override {}
    void OnReuse() override {}
    void OnRecycle() override {}
    void OnRelease() override {}
};

/// A scene object's kind and node, for pieces that need nothing more from the base.
class CCSceneObject : public CCStaticObject, public ISceneObject {
  public:
    SceneObjType GetSceneObjType() const override { return sceneObjType_; }
    void SetSceneObjType(SceneObjType type) override { sceneObjType_ = type; }
    eng::Node* GetNode() const override { return node_.get(); }
    void SetNode(eng::Node* node) override;

  private:
    SceneObjType sceneObjType_ = SceneObjType::BALL;
    eng::Handle<eng::Node> node_;
};

/// An object with two records: info (persistent values, the caller's map, shared) and temp
/// (transient values, its own). Getters of a missing key read 0.
class CCDynamicObject : public CCObject {
  public:
    void OnFirstUse() override {}
    void OnReuse() override {}
    void OnRecycle() override {}
    void OnRelease() override {}

    CCMap& Info() { return *hostData_; }
    const CCMap& Info() const { return *hostData_; }
    const std::shared_ptr<CCMap>& InfoPtr() const { return hostData_; }
    CCMap& Temp() { return tempdata_; }
    const CCMap& Temp() const { return tempdata_; }

    /// int64 (clamped to the int range) or int32; 0 when missing; other types throw CCMapTypeError.
    int GetInfo(std::string_view key) const { return hostData_->GetInt(key); }
    int GetTemp(std::string_view key) const { return tempdata_.GetInt(key); }
    template <class T>
    T GetInfo(std::string_view key) const {
        return hostData_->Query<T>(key);
    }
    template <class T>
    T GetTemp(std::string_view key) const {
        return tempdata_.Query<T>(key);
    }
    template <class T>
    T SetInfo(std::string_view key, T value) {
        return hostData_->Set(key, std::move(value));
    }
    template <class T>
    T SetTemp(std::string_view key, T value) {
        return tempdata_.Set(key, std::move(value));
    }
    int AddInfo(std::string_view key, int value) { return hostData_->Add(key, value); }
    float AddInfo(std::string_view key, float value) { return hostData_->Add(key, value); }
    int AddTemp(std::string_view key, int value) { return tempdata_.Add(key, value); }
    float AddTemp(std::string_view key, float value) { return tempdata_.Add(key, value); }
    bool DeleteInfo(std::string_view key) { return hostData_->Delete(key); }
    bool DeleteTemp(std::string_view key) { return tempdata_.Delete(key); }
    void Clear() {
        ClearInfo();
        ClearTemp();
    }
    void ClearInfo() { hostData_->Clear(); }
    void ClearTemp() { tempdata_.Clear(); }

  protected:
    /// `data` is held, not copied: whoever else holds it sees the changes. Null starts empty.
    explicit CCDynamicObject(std::shared_ptr<CCMap> data)
        : hostData_(data ? std::move(data) : std::make_shared<CCMap>()) {}

  private:
    std::shared_ptr<CCMap> hostData_;
    CCMap tempdata_;
};

/// Shares a component (owned by its node) with pools and registries without taking ownership.
template <class T>
std::shared_ptr<T> ShareComponent(T* component) {
    return std::shared_ptr<T>(component, [](T*) {});
}
