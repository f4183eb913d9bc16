/*
 * Keeps each pooled instance in one of two lists, idle or in use, for reusable objects and for
 * plain nodes. Get drops dead entries, then offers the front of the idle list, turning to the
 * scale type only when that list is empty. Add moves the offered instance to the end of the in-use
 * list, and Put moves it to the end of the idle list. So the front of the in-use list is the one
 * given out longest ago, which is what recycling takes by default.
 */
#include "framework/cc_pool.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "framework/cc_log.h"
#include "framework/timer_system.h"

namespace {
constexpr const char* kNothingToRecycle = "Actived pool is empty.Nothing can be recycled";
}

// --- CCPool ------------------------------------------------------------------------------------

CCPool::Slot CCPool::MakeSlot(Item obj) {
    Slot s;
    if (auto* c = dynamic_cast<eng::Component*>(obj.get())) {
        // A shared component pointer owns nothing, so its reference count says nothing about the
        // node. The component's own life token is watched instead.
        s.life = c->handle().life();
        s.watched = true;
    }
    s.obj = std::move(obj);
    return s;
}

// The template gets a slot in the idle list as well as in model_, so it is handed out like the
// others. With childNum 30, Scale makes 29 more; 1 or less leaves just the template.
CCPool::CCPool(Item item, int childNum) : model_(MakeSlot(std::move(item))) {
    if (!model_.obj) return;
    model_.obj->Init();
    Put(model_.obj);
    if (childNum > 1) Scale(childNum - 1);
}

// Dead slots go without any hook, because the component behind their pointer no longer exists.
void CCPool::Prune() {
    auto dead = [](const Slot& s) { return !s.alive(); };
    std::erase_if(cachPool_, dead);
    std::erase_if(activedPool_, dead);
}

CCPool::Item CCPool::MakeInstance() const {
    if (!model_.alive()) return nullptr;  // never touch a template whose node is gone
    if (model_.watched) {
        auto* c = dynamic_cast<eng::Component*>(model_.obj.get());
        eng::Node* node = c->node();
        if (!node) return nullptr;
        eng::Node* clone = node->CloneKeepWorld(node->parent());
        if (!clone) return nullptr;
        // The first reusable component in the clone's order becomes the instance. The clone's node
        // owns it, so it is shared without ownership.
        for (const auto& comp : clone->components())
            if (auto* reusable = dynamic_cast<IReuseObject*>(comp.get())) return ShareComponent(reusable);
        // Without this the useless clone would stay in the scene under the template's parent.
        eng::Node::Destroy(clone);  // not a reusable template after all
        return nullptr;
    }
    return model_.obj->CreateSibling();
}

void CCPool::Scale(int addNum) {
    for (int i = 0; i < addNum; ++i) {
        Item obj = MakeInstance();
        // A failed instance is skipped, not retried, so the pool may end up smaller than asked.
        if (!obj) continue;
        // Init comes before Put, so OnFirstUse has run by the time Put calls OnRecycle.
        obj->Init();
        Put(obj);
    }
}

CCPool::Item CCPool::Put(const Item& instance) {
    if (!instance) return instance;
    auto same = [&](const Slot& s) { return s.obj.get() == instance.get(); };
    // Putting an idle instance again stops here, so OnRecycle does not run twice and the list
    // holds no duplicates.
    if (std::any_of(cachPool_.begin(), cachPool_.end(), same)) return instance;
    auto it = std::find_if(activedPool_.begin(), activedPool_.end(), same);
    if (it != activedPool_.end()) {
        cachPool_.push_back(std::move(*it));
        activedPool_.erase(it);
    } else {
        cachPool_.push_back(MakeSlot(instance));
    }
    // The hook runs after the move, so it already finds the instance idle.
    instance->OnRecycle();
    return instance;
}

CCPool::Item CCPool::Put(IReuseObject* instance) {
    if (!instance) return nullptr;
    // A raw pointer to a known instance is matched to the shared pointer already held, which keeps
    // the original ownership. A second owner built from the raw pointer would have its own count.
    for (const auto* list : {&activedPool_, &cachPool_})
        for (const Slot& s : *list)
            if (s.obj.get() == instance) return Put(Item(s.obj));
    // Not one of ours: adopt it without ownership.
    return Put(Item(instance, [](IReuseObject*) {}));
}

void CCPool::Recycle(int recycleDirection) {
    if (activedPool_.empty()) {
        CCLog::E(kNothingToRecycle);
        return;
    }
    // Must be a copy: Put moves the slot out of the in-use list, which would empty a reference
    // into it. Direction 0 takes the oldest, any other value the newest.
    Item victim = recycleDirection == 0 ? activedPool_.front().obj : activedPool_.back().obj;
    Put(victim);
}

CCPool::Item CCPool::Get(PoolScaleType scaleType, int recycleDirection) {
    Prune();
    // The instance stays in the idle list here; Add does the move. With A, B, C idle, A is given
    // first, and once put back it waits behind B and C.
    if (!cachPool_.empty()) return cachPool_.front().obj;
    switch (scaleType) {
        case PoolScaleType::RECYCLE: {
            Recycle(recycleDirection);
            // Still empty when nothing was in use to take back.
            if (cachPool_.empty()) return nullptr;
            Item obj = cachPool_.front().obj;
            obj->Init();
            return obj;
        }
        case PoolScaleType::SCALEUP:
            Scale(1);
            return cachPool_.empty() ? nullptr : cachPool_.front().obj;
        default:
            return nullptr;
    }
}

CCPool::Item CCPool::Add(PoolScaleType scaleType, eng::Vec2 /*position*/, int recycleDirection) {
    Item obj = Get(scaleType, recycleDirection);
    if (!obj) return nullptr;
    auto it = std::find_if(cachPool_.begin(), cachPool_.end(), [&](const Slot& s) { return s.obj == obj; });
    if (it != cachPool_.end()) {
        activedPool_.push_back(std::move(*it));
        cachPool_.erase(it);
    }
    return obj;
}

void CCPool::Clear() {
    for (Slot& s : activedPool_) cachPool_.push_back(std::move(s));
    // The moved slots left behind hold no object, so they must be dropped.
    activedPool_.clear();
}

// model_ is kept, so a later Add with SCALEUP can still grow the pool from the template.
void CCPool::Release() {
    cachPool_.clear();
    activedPool_.clear();
}

// Pruning happens only in Get, so the counts and lookups below skip dead slots themselves.
size_t CCPool::IdleCount() const {
    return std::count_if(cachPool_.begin(), cachPool_.end(), [](const Slot& s) { return s.alive(); });
}
size_t CCPool::ActiveCount() const {
    return std::count_if(activedPool_.begin(), activedPool_.end(), [](const Slot& s) { return s.alive(); });
}
CCPool::Item CCPool::FirstIdle() const {
    for (const Slot& s : cachPool_)
        if (s.alive()) return s.obj;
    return nullptr;
}
CCPool::Item CCPool::LastIdle() const {
    for (auto it = cachPool_.rbegin(); it != cachPool_.rend(); ++it)
        if (it->alive()) return it->obj;
    return nullptr;
}
CCPool::Item CCPool::FirstActive() const {
    for (const Slot& s : activedPool_)
        if (s.alive()) return s.obj;
    return nullptr;
}
CCPool::Item CCPool::LastActive() const {
    for (auto it = activedPool_.rbegin(); it != activedPool_.rend(); ++it)
        if (it->alive()) return it->obj;
    return nullptr;
}
bool CCPool::IsActive(const IReuseObject* instance) const {
    // The life check matters because a dead slot keeps its old address, which a newer object might
    // occupy.
    return std::any_of(activedPool_.begin(), activedPool_.end(),
                       [&](const Slot& s) { return s.alive() && s.obj.get() == instance; });
}

// --- CCNodePool --------------------------------------------------------------------------------

CCNodePool::CCNodePool(eng::Node* item, int childNum) {
    // A null item leaves model_ null, and Scale then makes nothing.
    if (!item) return;
    model_ = item->handle();
    PutNode(item);
    if (childNum > 1) Scale(childNum - 1);
}

void CCNodePool::Prune() {
    // A handle can still resolve to a node already marked destroyed, so both states are checked,
    // null first.
    auto dead = [](const eng::Handle<eng::Node>& h) { return !h || h->IsDestroyed(); };
    std::erase_if(cachPool_, dead);
    std::erase_if(activedPool_, dead);
}

void CCNodePool::Scale(int addNum) {
    eng::Node* model = model_.get();
    // Once the template node is gone the pool stops growing, but nodes already listed can still be
    // given out.
    if (!model) return;
    for (int i = 0; i < addNum; ++i) {
        // PutNode makes the clone inactive, even if the template is in use and active at that
        // moment.
        if (eng::Node* clone = model->CloneKeepWorld(model->parent())) PutNode(clone);
    }
}

void CCNodePool::PutNode(eng::Node* node) {
    if (!node) return;
    auto same = [&](const eng::Handle<eng::Node>& h) { return h.get() == node; };
    if (std::any_of(cachPool_.begin(), cachPool_.end(), same)) return;
    // Leaving the in-use list first keeps a node in one list at a time. A node found in neither
    // list is simply adopted as idle.
    std::erase_if(activedPool_, same);
    cachPool_.push_back(node->handle());
    node->SetActive(false);
}

// The argument-list form exists so that the timer set in Add can call it.
void CCNodePool::Put(const Args& args) {
    PutNode(ArgNode(args, 0));
}

void CCNodePool::Recycle(int recycleDirection) {
    if (activedPool_.empty()) {
        CCLog::E(kNothingToRecycle);
        return;
    }
    PutNode(recycleDirection == 0 ? activedPool_.front().get() : activedPool_.back().get());
}

eng::Node* CCNodePool::Get(PoolScaleType scaleType, int recycleDirection) {
    Prune();
    if (!cachPool_.empty()) return cachPool_.front().get();
    switch (scaleType) {
        case PoolScaleType::RECYCLE:
            Recycle(recycleDirection);
            break;
        case PoolScaleType::SCALEUP:
            Scale(1);
            break;
        default:
            return nullptr;
    }
    // Empty when there was nothing to recycle or cloning failed.
    return cachPool_.empty() ? nullptr : cachPool_.front().get();
}

eng::Node* CCNodePool::Add(PoolScaleType scaleType, eng::Vec2 position, float autoRecycleTime,
                           int recycleDirection) {
    eng::Node* node = Get(scaleType, recycleDirection);
    if (!node) return nullptr;
    std::erase_if(cachPool_, [&](const eng::Handle<eng::Node>& h) { return h.get() == node; });
    activedPool_.push_back(node->handle());
    node->SetActive(true);
    node->SetLocalPosition({position.x, position.y, 0});
    if (autoRecycleTime > 0) {
        // A time of 0.6 gives 6 ticks. The timer carries a handle rather than a pointer, so a node
        // destroyed in the meantime is not touched.
        TimerSystem::Add(TimerType::GAME, 1, autoRecycleTime * 10,
                         Callback::Of<&CCNodePool::Put>(this, life_.Watch()), {node->handle()});
    }
    return node;
}

void CCNodePool::Clear() {
    while (!activedPool_.empty()) {
        eng::Handle<eng::Node> last = activedPool_.back();
        // Popping before PutNode guarantees the loop ends, since a handle whose node is gone is
        // never passed on. With A, B, C in use, the idle list gains C, B, A.
        activedPool_.pop_back();
        if (eng::Node* node = last.get()) PutNode(node);
    }
}

// The template is also the first instance, so it is destroyed with the rest.
void CCNodePool::Release() {
    for (const auto* list : {&cachPool_, &activedPool_})
        for (const auto& h : *list)
            if (eng::Node* n = h.get()) eng::Node::Destroy(n);
    cachPool_.clear();
    activedPool_.clear();
}

// Handles that went null since the last Prune are not counted.
size_t CCNodePool::IdleCount() const {
    return std::count_if(cachPool_.begin(), cachPool_.end(), [](const auto& h) { return bool(h); });
}
size_t CCNodePool::ActiveCount() const {
    return std::count_if(activedPool_.begin(), activedPool_.end(), [](const auto& h) { return bool(h); });
}
eng::Node* CCNodePool::FirstIdle() const {
    for (const auto& h : cachPool_)
        if (h) return h.get();
    return nullptr;
}
eng::Node* CCNodePool::LastIdle() const {
    for (auto it = cachPool_.rbegin(); it != cachPool_.rend(); ++it)
        if (*it) return it->get();
    return nullptr;
}
eng::Node* CCNodePool::FirstActive() const {
    for (const auto& h : activedPool_)
        if (h) return h.get();
    return nullptr;
}
// Walks back from the newest and skips null handles, so the result can be older than the last
// entry.
eng::Node* CCNodePool::LastActive() const {
    for (auto it = activedPool_.rbegin(); it != activedPool_.rend(); ++it)
        if (*it) return it->get();
    return nullptr;
}
