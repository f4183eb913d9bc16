#pragma once
// Components: behaviour attached to a node. The engine calls the hooks below; a component type
// that templates may name is registered with ComponentRegistry under its type name.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/json.h"
#include "engine/core/routine.h"

namespace eng {

class Node;
class Collider2D;
class Camera;

/// Id of a running routine, for StopRoutine.
using RoutineId = unsigned long long;

class Component {
  public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Node* node() const { return node_; }
    Handle<Component> handle() { return Handle<Component>(this, life_.Watch()); }
    bool enabled() const { return enabled_; }
    /// Enabling/disabling runs OnEnable/OnDisable when the node is active in the hierarchy.
    void SetEnabled(bool e);
    bool isActiveAndEnabled() const;
    /// The name templates use for this type ("Image", "LevelManager"); set by the registry.
    const std::string& typeName() const { return typeName_; }

    // --- lifecycle hooks ---
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // --- 2D contacts (delivered after the physics step) ---
    virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
    virtual void OnCollisionEnter2D(Collider2D* /*other*/) {}
    /// Every physics step while touching. The engine stops calling a component whose type does
    /// not override it (this version marks it), so an override should not call this one.
    virtual void OnCollisionStay2D(Collider2D* /*other*/) { ignoresCollisionStay = true; }
    // --- platform notices ---
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    /// Called after any camera has rendered (immediate-mode drawing).
    virtual void OnPostRender(Camera* /*camera*/) {}
    /// A named message with one text argument (Node::SendMessage, the platform's reverse channel).
    virtual void OnMessage(const std::string& /*method*/, const std::string& /*arg*/) {}

    // --- serialisation (templates and cloning) ---
    /// Reads this component's properties from a template entry. Unknown keys are ignored.
    virtual void Load(const Json& /*props*/) {}
    /// Writes the properties Load reads (the "type" key is added by the caller).
    virtual void Save(Json& /*props*/) const {}

    // --- routines ---
    /// Starts a routine on this component; its first step runs inside this call. Returns 0 when
    /// the routine finished during that step (or the component is not active).
    RoutineId StartRoutine(Routine r);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    /// Calls fn after `delay` seconds and then every `rate` seconds of game time until
    /// CancelInvoke. A delay of 0 makes the first call in the next frame.
    RoutineId InvokeRepeating(std::function<void()> fn, float delay, float rate);
    RoutineId Invoke(std::function<void()> fn, float delay);
    void CancelInvoke();

    // --- engine internals ---
    void Bind(Node* n) { node_ = n; }
    void SetTypeName(std::string n) { typeName_ = std::move(n); }
    bool startDone = false;
    bool awakeDone = false;
    bool enableDone = false;  // OnEnable has run and OnDisable has not
    bool destroyPending = false;
    bool ignoresCollisionStay = false;  // set by the base OnCollisionStay2D

  private:
    Node* node_ = nullptr;
    bool enabled_ = true;
    std::string typeName_;
    Lifetime life_;
};

/// Maps type names to factories, so templates can name components ("Image", "MainUI").
class ComponentRegistry {
  public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    static void Register(const std::string& typeName, Factory f);
    template <class T>
    static void Register(const std::string& typeName) {
        Register(typeName, [] { return std::make_unique<T>(); });
    }
    static std::unique_ptr<Component> Create(const std::string& typeName);
    static bool Has(const std::string& typeName);
};

}  // namespace eng
