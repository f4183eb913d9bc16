/*
 * Runs a level's pieces through a fixed cycle, from factory to pool to registry and back.
 * OnFirstUse must come first: it fills the per-kind maps, the layer roots and the pools that the
 * other methods look things up in. AddObj then draws a piece from its pool, labels it, registers
 * it and initialises it, while RemoveObj recycles it and drops the entry. Both outer maps are
 * keyed by the enum value's declared name, so the name tables and the lookups must agree.
 */
#include "framework/cc_scene.h"

#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/ui/canvas.h"
#include "framework/cc_log.h"
#include "framework/cs_extensions.h"

namespace {

// Registered at each run's start, as the component types are.
struct FactoryTable {
    std::map<SceneObjType, CCScene::ObjectFactory> byType;
};
std::map<SceneObjType, CCScene::ObjectFactory>& Factories() {
    return eng::RunState<FactoryTable>().byType;
}

// An unregistered kind, an empty function and a factory returning null all end the same way: an
// error is logged and the pool stays null, so AddObj later returns null for that kind.
std::unique_ptr<CCPool> MakePool(SceneObjType type, int count) {
    auto& factories = Factories();
    auto it = factories.find(type);
    std::shared_ptr<ISceneObject> model = it != factories.end() && it->second ? it->second() : nullptr;
    if (!model) {
        CCLog::E("CCScene: no object factory for " + CSExtensions::EnumToString(type));
        return nullptr;
    }
    return std::make_unique<CCPool>(model, count);
}

}  // namespace

// Registering a kind again replaces its factory. The factory runs once per scene, in InitPool, so
// a change reaches only scenes initialised afterwards.
void CCScene::RegisterObjectFactory(SceneObjType type, ObjectFactory factory) {
    Factories()[type] = std::move(factory);
}

// With a null node node_ stays empty, so OnFirstUse would throw; such a scene must not be
// initialised.
CCScene::CCScene(std::shared_ptr<CCMap> data, eng::Node* levelManagerObj) : CCDynamicObject(std::move(data)) {
    if (levelManagerObj) node_ = levelManagerObj->handle();
}

CCScene::~CCScene() = default;

void CCScene::OnFirstUse() {
    InitRoot();
    InitPool();
}

void CCScene::InitRoot() {
    // Indexing creates an empty map per kind, so a kind without objects yields an empty map rather
    // than null.
    for (const auto& e : EnumTraits<SceneObjType>::entries) objMap_[std::string(e.name)];

    eng::Node* owner = node_.get();
    if (!owner) throw std::runtime_error("CCScene: the level has no node to build its layers on");
    eng::Node* container = owner->Find("Container");
    if (!container) throw std::runtime_error("CCScene: \"Container\" not found under " + owner->Path());

    for (const auto& e : EnumTraits<LayerName>::entries) {
        const std::string name(e.name);
        eng::Node* layer = container->Find(name);
        if (!layer) {
            layer = eng::Node::Create(name, container);
            layer->SetLayer(container->layer());
            layer->rect();
            layer->SetLocalScale({1, 1, 1});
            // Anchors from corner to corner with zero offsets make a new layer fill the container;
            // a layer found in place keeps its own layout.
            layer->SetAnchors({0, 0}, {1, 1});
            layer->SetOffsets({0, 0}, {0, 0});
        } else {
            layer->rect();  // adds a layout rectangle when it has none
        }
        auto* canvas = layer->GetOrAddComponent<eng::Canvas>();
        canvas->overrideSorting = true;
        // The enum's number is the sorting order, so renumbering LayerName reorders the layers.
        canvas->sortingOrder = CSExtensions::EnumToInt(e.value);
        rootMap_[name] = layer->handle();
    }
}

void CCScene::InitPool() {
    ballPool_ = MakePool(SceneObjType::BALL, 30);
    chocolatePool_ = MakePool(SceneObjType::CHOCOLATE, 1);
    fruitPool_ = MakePool(SceneObjType::FRUIT, 10);
}

// The counter is shared by all kinds and is not reset by clearing, so an id is not issued twice in
// one scene.
std::string CCScene::GenerateUid(SceneObjType sceneObjType) {
    return CSExtensions::EnumToString(sceneObjType) + std::to_string(++counter_);
}

CCPool* CCScene::PoolOf(SceneObjType sceneObjType) const {
    switch (sceneObjType) {
        case SceneObjType::BALL:
            return ballPool_.get();
        case SceneObjType::CHOCOLATE:
            return chocolatePool_.get();
        case SceneObjType::FRUIT:
            return fruitPool_.get();
        default:
            return nullptr;
    }
}

std::shared_ptr<ISceneObject> CCScene::AddObj(SceneObjType sceneObjType, eng::Vec3 pos, int ballType,
                                              int ballNumber) {
    const std::string id = GenerateUid(sceneObjType);  // counts even when nothing comes back
    CCPool* pool = PoolOf(sceneObjType);
    if (!pool) return nullptr;  // kinds without a pool are not made through the registry
    // Balls are capped: with 30 in use, the next one takes back the oldest. Other pooled kinds
    // grow instead.
    const PoolScaleType scale =
        sceneObjType == SceneObjType::BALL ? PoolScaleType::RECYCLE : PoolScaleType::SCALEUP;
    auto obj = std::dynamic_pointer_cast<ISceneObject>(pool->Add(scale, {pos.x, pos.y}, 0));
    if (!obj) return nullptr;

    ObjMap& objs = objMap_[CSExtensions::EnumToString(sceneObjType)];
    // With every ball in use the pool hands back the oldest ball, still registered under its old
    // id: drop that stale entry so the ball is listed once, under its new id.
    if (auto stale = objs.find(obj->EntityId()); stale != objs.end() && stale->second == obj)
        objs.erase(stale);

    // Init comes last so that its hooks already see the placement, position, id and kind, and can
    // find the object in the registry.
    obj->SetPlacement(ballType, ballNumber);
    if (eng::Node* n = obj->GetNode()) n->SetLocalPosition(pos);
    obj->SetEntityId(id);
    obj->SetSceneObjType(sceneObjType);
    objs[id] = obj;
    obj->Init();
    return obj;
}

void CCScene::RemoveObj(const std::shared_ptr<ISceneObject>& obj) {
    RemoveObj(obj.get());
}

void CCScene::RemoveObj(ISceneObject* obj) {
    if (!obj) return;
    auto kind = objMap_.find(CSExtensions::EnumToString(obj->GetSceneObjType()));
    if (kind == objMap_.end()) return;
    auto it = kind->second.find(obj->EntityId());
    // Comparing the pointer as well as the id makes a second removal, or one of an unregistered
    // object, do nothing.
    if (it == kind->second.end() || it->second.get() != obj) return;
    // OnRecycle runs inside Put while the entry is still registered. The hook must not remove this
    // entry, since the iterator is used afterwards.
    std::shared_ptr<ISceneObject> keep = it->second;
    if (CCPool* pool = PoolOf(obj->GetSceneObjType()))
        pool->Put(std::static_pointer_cast<IReuseObject>(keep));
    kind->second.erase(it);
}

std::shared_ptr<ISceneObject> CCScene::GetObj(SceneObjType sceneObjType, const std::string& entityId) const {
    auto kind = objMap_.find(CSExtensions::EnumToString(sceneObjType));
    if (kind == objMap_.end()) return nullptr;
    auto it = kind->second.find(entityId);
    return it == kind->second.end() ? nullptr : it->second;
}

CCScene::ObjMap* CCScene::GetObjsOfType(SceneObjType sceneObjType) {
    auto kind = objMap_.find(CSExtensions::EnumToString(sceneObjType));
    return kind == objMap_.end() ? nullptr : &kind->second;
}

eng::Node* CCScene::GetRootByLayerName(LayerName layerName) const {
    auto it = rootMap_.find(CSExtensions::EnumToString(layerName));
    return it == rootMap_.end() ? nullptr : it->second.get();
}

eng::Node* CCScene::GetLayerRoot(SceneObjType sceneObjType) const {
    if (sceneObjType == SceneObjType::BALL) return GetRootByLayerName(LayerName::BALL);
    return node_.get();
}

void CCScene::ClearObjsOfType(SceneObjType sceneObjType) {
    auto kind = objMap_.find(CSExtensions::EnumToString(sceneObjType));
    if (kind == objMap_.end()) return;
    // The hooks run during the walk, so OnRecycle must not remove objects of this kind.
    for (auto& [id, obj] : kind->second)
        if (obj) obj->OnRecycle();
    kind->second.clear();
}

void CCScene::ClearAllObjs() {
    for (const auto& e : EnumTraits<SceneObjType>::entries) ClearObjsOfType(e.value);
}
