#pragma once
// The scene graph. A scene owns its root nodes, a node owns its children and its components.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/json.h"
#include "engine/core/math.h"

namespace eng {

class Component;

/// Layout rectangle of a UI node (anchors, pivot, anchored position, size delta), as in the
/// common UI toolkits. Size = (anchorMax - anchorMin) * parent size + sizeDelta.
struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};  ///< pivot relative to the anchor reference point
    Vec2 sizeDelta{100, 100};
};

/// Named layers (for cameras, physics and raycasts). "Default" is 0 and "UI" is 5; new names get
/// the next free index (at most 32).
class Layers {
  public:
    static int NameToIndex(std::string_view name);  ///< registers unknown names
    static std::string IndexToName(int index);
    static unsigned Mask(std::initializer_list<std::string_view> names);
};

class Node {
  public:
    /// Creates a node. With a parent it is appended to the parent's children; without one it
    /// becomes a root of the active scene. The returned pointer is owned by the tree.
    static Node* Create(std::string name, Node* parent = nullptr);
    /// Deferred destroy: the node and its subtree go at the end of the frame (OnDisable/OnDestroy
    /// run then). Safe to call twice. Handles read null once it is really gone.
    static void Destroy(Node* node);

    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // --- identity ---
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    void SetLayer(std::string_view layerName) { layer_ = Layers::NameToIndex(layerName); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    Handle<Node> handle() { return Handle<Node>(this, life_.Watch()); }
    bool IsDestroyed() const { return destroyPending_; }

    // --- hierarchy ---
    Node* parent() const { return parent_; }
    /// Moves the node under `parent` (null: scene root). With worldPositionStays the world
    /// position, rotation and scale are kept; otherwise the local values are.
    void SetParent(Node* parent, bool worldPositionStays = false);
    size_t childCount() const { return children_.size(); }
    Node* GetChild(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    /// Finds a descendant by a relative path "A/B/C" (direct children at each step), or null.
    Node* Find(std::string_view path) const;
    /// Depth-first search of the whole subtree for a node of this name.
    Node* FindDeep(std::string_view name);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    /// Path from the scene root, "Root/Child/Leaf".
    std::string Path() const;

    // --- activity ---
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    /// Activating runs Awake (first time) and OnEnable of enabled components in the subtree that
    /// become active; deactivating runs OnDisable and stops their routines.
    void SetActive(bool active);

    // --- transform (local values relative to the parent's pivot; z orders drawing) ---
    Vec3 localPosition() const;
    void SetLocalPosition(Vec3 p);
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);
    float localRotation() const { return localRotation_; }  ///< degrees about z
    void SetLocalRotation(float degrees);
    Vec3 position() const;  ///< world position (z accumulated)
    void SetPosition(Vec3 world);
    float rotation() const;  ///< world rotation in degrees about z
    void SetRotation(float worldDegrees);
    Vec3 lossyScale() const;
    /// Local → world (the parent chain's transforms applied).
    Affine WorldMatrix() const;
    Affine LocalMatrix() const;
    Vec2 TransformPoint(Vec2 local) const { return WorldMatrix().Apply(local); }
    Vec2 InverseTransformPoint(Vec2 world) const { return WorldMatrix().Inverse().Apply(world); }
    /// Bumped whenever this node's own local transform changes (used by physics to spot teleports).
    unsigned transformVersion() const { return transformVersion_; }

    // --- layout rectangle (UI nodes) ---
    bool hasRect() const { return rect_.has_value(); }
    RectTransform& rect();  ///< adds one (defaults) when missing
    const RectTransform* rectOrNull() const { return rect_ ? &*rect_ : nullptr; }
    /// Size of the rectangle in local units; (0, 0) for a node without one.
    Vec2 rectSize() const;
    /// The rectangle in the node's local space (min corner = -pivot * size).
    Rect localRect() const;
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 pivot);
    void SetSize(Vec2 size);  ///< sets sizeDelta so that the rect has this size
    void SetOffsets(Vec2 offsetMin, Vec2 offsetMax);
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    /// Anchors (0,0)-(1,1), zero offsets: fill the parent's rectangle.
    void Stretch();
    void SetAnchoredPosition(Vec2 p);
    Vec2 anchoredPosition() const;

    // --- components ---
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    /// Adds a component by its registered type name; null (and an error line) if unknown.
    Component* AddComponentByName(const std::string& typeName, const Json* props = nullptr);
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetOrAddComponent() {
        if (auto* t = GetComponent<T>()) return t;
        return AddComponent<T>();
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = true) {
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (includeInactive || ch->activeSelf_)
                if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out) {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->GetComponentsInChildren(out);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    /// Deferred removal of one component (OnDisable/OnDestroy at the end of the frame).
    void DestroyComponent(Component* c);

    // --- persistence across scene loads ---
    /// Marks a root node (or the root of this node's tree) to survive scene loads.
    void DontDestroyOnLoad();
    bool persistent() const { return persistent_; }

    // --- cloning and serialisation ---
    /// Deep copy through serialisation (each component's Save/Load), placed under `parent`
    /// (null: scene root). Returns the clone.
    Node* Clone(Node* parent) const;
    /// Like Clone, keeping the world placement of this node under the new parent.
    Node* CloneKeepWorld(Node* parent) const;
    /// Writes the subtree in template form.
    Json Serialize() const;

    /// Calls OnMessage(method, arg) on every enabled component of this node.
    void SendMessage(const std::string& method, const std::string& arg);

    // --- engine internals ---
    explicit Node(std::string name);
    void AttachComponent(std::unique_ptr<Component> c);
    std::vector<std::unique_ptr<Node>>& childrenStorage() { return children_; }
    void SetParentRaw(Node* p);
    void MarkDestroyPending();
    /// Runs Awake/OnEnable for a freshly built subtree that is active in the hierarchy.
    void ActivateTree();
    void SetPersistentFlag(bool p);
    void RunDisable();  ///< OnDisable on enabled components of active subtree (before destroy)
    bool awakeDone() const { return awakeDone_; }
    /// True for a root node that belongs to the live scene (detached trees run no hooks).
    void SetLiveRoot(bool live);
    bool isLive() const;

  private:
    void PropagateActive(bool becameActive);
    Vec2 AnchorReference() const;  ///< parent-space point the anchored position is measured from
    void Touch() { ++transformVersion_; }

    std::string name_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool destroyPending_ = false;
    bool persistent_ = false;
    bool awakeDone_ = false;
    bool liveRoot_ = false;
    mutable bool activeCached_ = false;  // activeInHierarchy() as of activeStamp_
    mutable uint64_t activeStamp_ = 0;
    int layer_ = 0;
    std::string tag_ = "Untagged";
    Vec3 localPosition_{};  // for rect nodes under a rect parent only z is used; x, y come from the rect
    Vec3 localScale_{1, 1, 1};
    float localRotation_ = 0;
    unsigned transformVersion_ = 0;
    std::optional<RectTransform> rect_;
    Lifetime life_;
};

}  // namespace eng
