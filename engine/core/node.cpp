/*
 * Builds and maintains the node tree: links between parents and children, activation, transforms,
 * UI rectangles, components and serialisation. Ownership runs downwards through unique_ptr, while
 * parent_ is a plain back pointer. Changes to links or activity bump a shared hierarchy counter,
 * which activeInHierarchy() uses to tell whether its cached answer still holds, so the bump has to
 * come before the next query. World placement is not cached but computed by walking the parent
 * chain on each call. Component hooks can change the tree while it is being walked, so the
 * activation code iterates over handles and checks the state again after a hook.
 */
#include "engine/core/node.h"

#include <algorithm>
#include <map>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/internal.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/template.h"

namespace eng {

// ---------------------------------------------------------------- layers

namespace {
struct LayerTable {
    std::vector<std::string> names;
    LayerTable() {
        // The lookups index 0 to 31 without checking the size, so the table must keep exactly 32
        // entries. That is also the number of bits Mask() can shift into.
        names.resize(32);
        names[0] = "Default";
        names[1] = "TransparentFX";
        names[2] = "Ignore Raycast";
        names[4] = "Water";
        names[5] = "UI";
    }
};
LayerTable& LT() {
    return RunState<LayerTable>();
}
}  // namespace

int Layers::NameToIndex(std::string_view name) {
    auto& t = LT();
    for (int i = 0; i < 32; ++i)
        if (t.names[i] == name) return i;
    // New names start at 8, so the unnamed slots 3, 6 and 7 are not handed out here. The first new
    // name gets 8, the next 9, which leaves room for 24 names.
    for (int i = 8; i < 32; ++i)
        if (t.names[i].empty()) {
            t.names[i] = std::string(name);
            return i;
        }
    Log::Error("engine: no free layer for \"" + std::string(name) + "\"");
    // With the table full the caller gets 0, the index of "Default", and not an error value.
    return 0;
}

std::string Layers::IndexToName(int index) {
    // An index out of range and a slot without a name both give an empty string.
    if (index < 0 || index >= 32) return "";
    return LT().names[index];
}

unsigned Layers::Mask(std::initializer_list<std::string_view> names) {
    // Mask({"Default", "UI"}) is 1 << 0 | 1 << 5 = 33. An unknown name is registered by the lookup
    // and takes up a slot.
    unsigned m = 0;
    for (auto n : names) m |= 1u << NameToIndex(n);
    return m;
}

// ---------------------------------------------------------------- creation and hierarchy

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
    // Handles watch life_, so it ends before any child or component is torn down.
    life_.End();
    detail::BumpHierarchy();
    // Children first, then components (a component may look at its node while it goes).
    children_.clear();
    // Routines are stopped while their component still exists; the components are freed only after
    // that.
    for (auto& c : components_) detail::StopAllRoutines(c.get());
    components_.clear();
}

Node* Node::Create(std::string name, Node* parent) {
    auto n = std::make_unique<Node>(std::move(name));
    // Moving the unique_ptr into its new owner does not move the node, so this pointer stays valid
    // after the transfer.
    Node* raw = n.get();
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(n));
        detail::BumpHierarchy();
    } else {
        SceneManager::AddRoot(std::move(n));
    }
    return raw;
}

void Node::Destroy(Node* node) {
    // Marking covers the whole subtree, so destroying a child of a node that is already going is a
    // no-op: it goes with its ancestor.
    if (!node || node->destroyPending_) return;
    node->MarkDestroyPending();
    detail::ScheduleDestroy(node);
}

void Node::MarkDestroyPending() {
    destroyPending_ = true;
    detail::BumpHierarchy();
    for (auto& c : children_) c->MarkDestroyPending();
}

// Only the flag of the topmost ancestor counts, so a detached tree is not live whatever flags its
// inner nodes carry.
bool Node::isLive() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return n->liveRoot_;
}

bool Node::activeInHierarchy() const {
    // Asked for every running component several times a frame; the answer only changes with the
    // hierarchy, so it is kept until the hierarchy's counter moves.
    const uint64_t now = detail::HierarchyVersion();
    if (activeStamp_ != now) {
        // The parent answers from its own cache, so after a bump each node on the chain is worked
        // out once. A root counts as active only if it is a live root.
        activeCached_ = activeSelf_ && (parent_ ? parent_->activeInHierarchy() : liveRoot_);
        activeStamp_ = now;
    }
    return activeCached_;
}

void Node::SetParentRaw(Node* p) {
    parent_ = p;
    detail::BumpHierarchy();
}

void Node::SetPersistentFlag(bool p) {
    persistent_ = p;
    detail::BumpHierarchy();  // persistent roots run after the scene's
}

void Node::SetLiveRoot(bool live) {
    liveRoot_ = live;
    detail::BumpHierarchy();
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
    // A null parent is let through even for a node that is already a root; it is then detached and
    // added to the roots again.
    if (parent == parent_ && parent) return;
    // The walk starts at the new parent itself, so parenting a node to itself is refused too.
    // Without this check the parent chain could become a loop and the upward walks would not end.
    for (Node* p = parent; p; p = p->parent_)
        if (p == this) {
            Log::Error("engine: cannot parent " + name_ + " under its own descendant");
            return;
        }
    Vec3 wp;
    float wr = 0;
    Vec3 ws;
    // World values have to be read while the old parent chain is still linked.
    if (worldPositionStays) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    bool wasActive = activeInHierarchy();
    // Holds ownership between the two parents; dropping it early would destroy the node and its
    // subtree.
    std::unique_ptr<Node> self;
    if (parent_) {
        auto& sib = parent_->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == this; });
        if (it != sib.end()) {
            self = std::move(*it);
            sib.erase(it);
        }
    } else {
        self = SceneManager::DetachRoot(this);
    }
    if (!self) {
        Log::Error("engine: SetParent lost track of " + name_);
        return;
    }
    if (parent) {
        parent_ = parent;
        parent->children_.push_back(std::move(self));
        detail::BumpHierarchy();
    } else {
        parent_ = nullptr;
        SceneManager::AddRoot(std::move(self));
    }
    // These setters convert through parent_, so they must run after the new link is made.
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        // Divides out the new parent's scale per axis: world scale 3 under a parent scale of 2
        // gives local 1.5. An axis where the parent's scale is 0 can't be divided and takes the
        // world value as it is.
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        SetLocalScale(
            {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z});
    }
    // Hooks run only if the move changed the effective activity, and only once the node is in its
    // final place.
    bool nowActive = activeInHierarchy();
    if (wasActive && !nowActive) PropagateActive(false);
    if (!wasActive && nowActive) ActivateTree();
    Touch();
}

Node* Node::Find(std::string_view path) const {
    const Node* cur = this;
    size_t start = 0;
    // The <= lets a trailing slash through as one last empty part. Empty parts are skipped, so
    // "A//B/" finds the same node as "A/B", and an empty path returns this node.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!part.empty()) {
            const Node* next = nullptr;
            for (auto& c : cur->children_)
                if (c->name_ == part && !c->destroyPending_) {
                    next = c.get();
                    break;
                }
            if (!next) return nullptr;
            cur = next;
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return const_cast<Node*>(cur);
}

// A child's name is tested before its subtree, and its subtree before the next sibling. This node
// itself is not tested.
Node* Node::FindDeep(std::string_view name) {
    for (auto& c : children_) {
        if (c->name_ == name) return c.get();
        if (Node* f = c->FindDeep(name)) return f;
    }
    return nullptr;
}

int Node::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return int(i);
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == this; });
    if (it == sib.end()) return;
    auto self = std::move(*it);
    sib.erase(it);
    // Clamped after the removal, so the index is the final position. With three children, moving
    // the first to 2 leaves two others and inserts at the end; SetAsLastSibling() relies on this
    // with its huge index.
    index = std::clamp(index, 0, int(sib.size()));
    sib.insert(sib.begin() + index, std::move(self));
    detail::BumpHierarchy();
}

std::string Node::Path() const {
    if (!parent_) return name_;
    return parent_->Path() + "/" + name_;
}

// ---------------------------------------------------------------- activity

void Node::SetActive(bool active) {
    if (active == activeSelf_) return;
    bool was = activeInHierarchy();
    activeSelf_ = active;
    // Must come between the two queries, or the second would return the cached answer of the
    // first.
    detail::BumpHierarchy();
    bool now = activeInHierarchy();
    if (was && !now) PropagateActive(false);
    if (!was && now) ActivateTree();
}

// Runs a node's components before its children. Awake runs even on a disabled component, while
// OnEnable waits until it is enabled.
void Node::ActivateTree() {
    if (!activeInHierarchy()) return;
    awakeDone_ = true;
    // Snapshot: hooks may add components or children.
    std::vector<Handle<Component>> comps;
    comps.reserve(components_.size());
    for (auto& c : components_) comps.push_back(c->handle());
    for (auto& h : comps) {
        Component* c = h.get();
        if (!c || c->destroyPending) continue;
        if (!c->awakeDone) {
            // Set before the call, so a hook that re-enters ActivateTree() does not run Awake a
            // second time. enableDone below works the same way.
            c->awakeDone = true;
            c->Awake();
        }
        // Awake may have deactivated this node or an ancestor; the remaining hooks then wait for
        // the next activation.
        if (!activeInHierarchy()) return;
        // The handle is read again because Awake may have removed the component.
        if ((c = h.get()) && c->enabled() && !c->enableDone) {
            c->enableDone = true;
            c->OnEnable();
        }
        if (!activeInHierarchy()) return;
    }
    std::vector<Handle<Node>> kids;
    kids.reserve(children_.size());
    for (auto& ch : children_) kids.push_back(ch->handle());
    // A hook may have moved a child elsewhere or switched it off since the snapshot, so both are
    // checked again.
    for (auto& h : kids)
        if (Node* ch = h.get(); ch && ch->parent_ == this && ch->activeSelf_) ch->ActivateTree();
}

void Node::PropagateActive(bool becameActive) {
    if (becameActive) {
        ActivateTree();
        return;
    }
    RunDisable();
}

// The node is normally inactive by now, so enableDone decides which components get OnDisable:
// those whose OnEnable ran and has not been undone yet.
void Node::RunDisable() {
    std::vector<Handle<Component>> comps;
    for (auto& c : components_) comps.push_back(c->handle());
    for (auto& h : comps) {
        if (Component* c = h.get(); c && c->enableDone) {
            c->enableDone = false;
            detail::StopAllRoutines(c);
            c->OnDisable();
        }
    }
    std::vector<Handle<Node>> kids;
    for (auto& ch : children_) kids.push_back(ch->handle());
    // A child that is switched off itself is skipped, along with its subtree.
    for (auto& h : kids)
        if (Node* ch = h.get(); ch && ch->activeSelf_) ch->RunDisable();
}

// ---------------------------------------------------------------- transform

Vec2 Node::AnchorReference() const {
    // Needs rect_ to be set, which both callers check. Without a parent rectangle the reference is
    // the parent's origin, so the anchored position equals the local x and y.
    if (!parent_ || !parent_->rect_) return {};
    Rect pr = parent_->localRect();
    const auto& r = *rect_;
    // The pivot picks a point between the anchors. In a 200 x 100 parent with a centred pivot,
    // both anchors at (1, 0) give (-100, -50) + (200, 0) = (100, -50).
    Vec2 a = r.anchorMin + (r.anchorMax - r.anchorMin) * r.pivot;
    return pr.min + pr.size * a;
}

Vec3 Node::localPosition() const {
    if (rect_) {
        Vec2 p = AnchorReference() + rect_->anchoredPosition;
        return {p.x, p.y, localPosition_.z};
    }
    return localPosition_;
}

void Node::SetLocalPosition(Vec3 p) {
    if (rect_) {
        // The inverse of localPosition(), so a value set here reads back the same while the
        // anchors and the parent's rectangle stay as they are.
        rect_->anchoredPosition = p.xy() - AnchorReference();
        localPosition_.z = p.z;
    } else {
        localPosition_ = p;
    }
    Touch();
}

void Node::SetLocalScale(Vec3 s) {
    localScale_ = s;
    Touch();
}

void Node::SetLocalRotation(float degrees) {
    localRotation_ = degrees;
    Touch();
}

Affine Node::LocalMatrix() const {
    Vec3 p = localPosition();
    return Affine::TRS(p.xy(), localRotation_, localScale_.xy());
}

Affine Node::WorldMatrix() const {
    Affine m = LocalMatrix();
    // Each ancestor is multiplied on the left, so a point goes through the node's own transform
    // first and the root's last.
    for (const Node* n = parent_; n; n = n->parent_) m = n->LocalMatrix() * m;
    return m;
}

Vec3 Node::position() const {
    Vec2 p = WorldMatrix().Apply({0, 0});
    float z = 0;
    // Depth is a plain sum along the chain; scale and rotation do not affect it. SetPosition()
    // undoes it by subtracting the parent's total.
    for (const Node* n = this; n; n = n->parent_) z += n->localPosition_.z;
    return {p.x, p.y, z};
}

void Node::SetPosition(Vec3 world) {
    Vec2 local = world.xy();
    float pz = 0;
    if (parent_) {
        local = parent_->WorldMatrix().Inverse().Apply(world.xy());
        pz = parent_->position().z;
    }
    SetLocalPosition({local.x, local.y, world.z - pz});
}

// Angles are added without wrapping: 270 under 180 reads 450.
float Node::rotation() const {
    float r = 0;
    for (const Node* n = this; n; n = n->parent_) r += n->localRotation_;
    return r;
}

void Node::SetRotation(float worldDegrees) {
    SetLocalRotation(worldDegrees - (parent_ ? parent_->rotation() : 0));
}

// A product per axis that takes no account of rotations in between.
Vec3 Node::lossyScale() const {
    Vec3 s = localScale_;
    for (const Node* n = parent_; n; n = n->parent_)
        s = {s.x * n->localScale_.x, s.y * n->localScale_.y, s.z * n->localScale_.z};
    return s;
}

// ---------------------------------------------------------------- rect

RectTransform& Node::rect() {
    if (!rect_) {
        // The old position is saved and set again once the rectangle exists, so the node stays
        // where it was. Otherwise it would jump to its anchor reference point.
        Vec3 lp = localPosition_;
        rect_.emplace();
        SetLocalPosition(lp);
    }
    return *rect_;
}

Vec2 Node::rectSize() const {
    if (!rect_) return {};
    Vec2 size = rect_->sizeDelta;
    // Recursion climbs until a node has no rectangle or no parent with one. Under a 200 x 100
    // parent, anchors (0, 0) to (1, 1) with sizeDelta (-20, -10) give 180 x 90.
    if (parent_ && parent_->rect_) size = parent_->rectSize() * (rect_->anchorMax - rect_->anchorMin) + size;
    return size;
}

Rect Node::localRect() const {
    Vec2 size = rectSize();
    Vec2 pivot = rect_ ? rect_->pivot : Vec2{0.5f, 0.5f};
    return {pivot * size * -1.0f, size};
}

// sizeDelta and anchoredPosition are left alone, so the rectangle can move and change size.
void Node::SetAnchors(Vec2 min, Vec2 max) {
    rect().anchorMin = min;
    rect().anchorMax = max;
    Touch();
}

void Node::SetPivot(Vec2 pivot) {
    rect().pivot = pivot;
    Touch();
}

void Node::SetSize(Vec2 size) {
    auto& r = rect();
    Vec2 parentPart{};
    if (parent_ && parent_->rect_) parentPart = parent_->rectSize() * (r.anchorMax - r.anchorMin);
    // For a width of 150 in a 200 wide parent with anchors 0 to 1, sizeDelta becomes -50. The size
    // holds for the parent's current size; with spread anchors it follows later changes.
    r.sizeDelta = size - parentPart;
    Touch();
}

Vec2 Node::offsetMin() const {
    if (!rect_) return {};
    // On one axis, anchored position 10, sizeDelta 100 and pivot 0.5 give a minimum of -40 and a
    // maximum of 60.
    return rect_->anchoredPosition - rect_->sizeDelta * rect_->pivot;
}

Vec2 Node::offsetMax() const {
    if (!rect_) return {};
    return offsetMin() + rect_->sizeDelta;
}

void Node::SetOffsets(Vec2 omin, Vec2 omax) {
    auto& r = rect();
    r.sizeDelta = omax - omin;
    // Uses the sizeDelta just set, so the order matters: offsets -40 and 60 give size 100, then
    // -40 + 100 * 0.5 = 10.
    r.anchoredPosition = omin + r.sizeDelta * r.pivot;
    Touch();
}

// The pivot is kept, and the result fills the parent for any pivot because the reference point
// shifts with it.
void Node::Stretch() {
    auto& r = rect();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};
    r.anchoredPosition = {0, 0};
    Touch();
}

void Node::SetAnchoredPosition(Vec2 p) {
    rect().anchoredPosition = p;
    Touch();
}

Vec2 Node::anchoredPosition() const {
    return rect_ ? rect_->anchoredPosition : localPosition_.xy();
}

// ---------------------------------------------------------------- components

void Node::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // Bound and stored before Awake, so the hook can already reach its node and be found by
    // GetComponent().
    raw->Bind(this);
    components_.push_back(std::move(c));
    detail::BumpHierarchy();
    // On an inactive node no hook runs here; ActivateTree() does it later.
    if (activeInHierarchy()) {
        auto h = raw->handle();
        raw->awakeDone = true;
        raw->Awake();
        // The handle is tested before raw is used, since Awake may have removed the component.
        if (h && raw->enabled() && !raw->enableDone && activeInHierarchy()) {
            raw->enableDone = true;
            raw->OnEnable();
        }
    }
}

Component* Node::AddComponentByName(const std::string& typeName, const Json* props) {
    auto c = ComponentRegistry::Create(typeName);
    if (!c) {
        Log::Error("engine: unknown component type \"" + typeName + "\" on node " + name_);
        return nullptr;
    }
    // Properties are loaded before attaching, so Awake sees the loaded values. Load() therefore
    // runs before Bind().
    if (props) c->Load(*props);
    Component* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
}

void Node::DestroyComponent(Component* c) {
    if (!c || c->destroyPending) return;
    c->destroyPending = true;
    detail::BumpHierarchy();
    detail::ScheduleDestroy(c);
}

void Node::SendMessage(const std::string& method, const std::string& arg) {
    // A handler may add or remove components. Those added during the call do not get this message,
    // and those already gone are skipped.
    std::vector<Handle<Component>> comps;
    for (auto& c : components_) comps.push_back(c->handle());
    for (auto& h : comps)
        if (Component* c = h.get(); c && c->enabled()) c->OnMessage(method, arg);
}

// ---------------------------------------------------------------- persistence and cloning

void Node::DontDestroyOnLoad() {
    Node* root = this;
    while (root->parent_) root = root->parent_;
    root->persistent_ = true;
    detail::BumpHierarchy();
}

// Most default values are left out to keep the output small to read back. Nodes and components
// waiting for destruction are skipped, and the persistent flag is not written.
Json Node::Serialize() const {
    Json j;
    j["name"] = name_;
    if (!activeSelf_) j["active"] = false;
    // Saved by name because indices from 8 up depend on the order in which names were registered.
    if (layer_ != 0) j["layer"] = Layers::IndexToName(layer_);
    if (tag_ != "Untagged") j["tag"] = tag_;
    if (rect_) {
        Json r;
        r["anchorMin"] = ToJson(rect_->anchorMin.x, rect_->anchorMin.y);
        r["anchorMax"] = ToJson(rect_->anchorMax.x, rect_->anchorMax.y);
        r["pivot"] = ToJson(rect_->pivot.x, rect_->pivot.y);
        r["sizeDelta"] = ToJson(rect_->sizeDelta.x, rect_->sizeDelta.y);
        r["anchoredPosition"] = ToJson(rect_->anchoredPosition.x, rect_->anchoredPosition.y);
        j["rect"] = r;
        // The rectangle already carries x and y, so only depth is written separately.
        if (localPosition_.z != 0) j["z"] = localPosition_.z;
    } else {
        j["position"] = ToJson(localPosition_.x, localPosition_.y, localPosition_.z);
    }
    j["scale"] = ToJson(localScale_.x, localScale_.y, localScale_.z);
    if (localRotation_ != 0) j["rotation"] = localRotation_;
    Json comps = Json::array();
    for (auto& c : components_) {
        // A component without a type name could not be created again by name, so it is missing
        // from clones too.
        if (c->destroyPending || c->typeName().empty()) continue;
        Json p = Json::object();
        c->Save(p);
        // Written after Save(), so a "type" key of the component's own cannot replace it.
        p["type"] = c->typeName();
        if (!c->enabled()) p["enabled"] = false;
        comps.push_back(std::move(p));
    }
    if (!comps.empty()) j["components"] = std::move(comps);
    Json kids = Json::array();
    for (auto& ch : children_)
        if (!ch->destroyPending_) kids.push_back(ch->Serialize());
    if (!kids.empty()) j["children"] = std::move(kids);
    return j;
}

Node* Node::Clone(Node* parent) const {
    return InstantiateJson(Serialize(), parent, "clone of " + name_);
}

Node* Node::CloneKeepWorld(Node* parent) const {
    Vec3 wp = position();
    float wr = rotation();
    Node* n = Clone(parent);
    if (n) {
        // Position and rotation are restored but scale is not: the clone keeps its local scale, so
        // its world size follows the new parent.
        n->SetPosition(wp);
        n->SetRotation(wr);
    }
    return n;
}

}  // namespace eng
