#pragma once
// CCScene: the registry of one level's objects, and the level's data (info: the level record,
// temp: the running values "score", "step", "energy", ...).
//
// It gives every object an id unique within the level across kinds (BALL1, CHOCOLATE2, BALL3...),
// keeps objects by kind and id, takes balls, chocolate and fruit from its pools and puts removed
// ones back, and builds one sorted layer root per LayerName under the level's "Container".
//
// The pieces themselves live in the level layer, which registers a factory per kind at start-up:
//   CCScene::RegisterObjectFactory(SceneObjType::BALL, [] { return MakeBallTemplate(); });
// A factory returns the pool's template (for a ball: type COMMON, number 2).
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "framework/cc_object.h"
#include "framework/cc_pool.h"
#include "framework/scene_types.h"
#include "framework/uid_order.h"

namespace eng {
class Node;
}

class CCScene : public CCDynamicObject {
  public:
    using ObjMap = std::map<std::string, std::shared_ptr<ISceneObject>, UidLess>;
    using ObjectFactory = std::function<std::shared_ptr<ISceneObject>()>;

    /// Registers the maker of a kind's pool template (BALL, CHOCOLATE, FRUIT).
    static void RegisterObjectFactory(SceneObjType type, ObjectFactory factory);

    /// `data` is the level record (held, not copied); `levelManagerObj` the level controller's
    /// node, or null for a scene used only as a data record.
    CCScene(std::shared_ptr<CCMap> data, eng::Node* levelManagerObj);
    ~CCScene() override;

    /// InitRoot, then InitPool. Throws std::runtime_error when the node or its "Container" is
    /// missing.
    void OnFirstUse() override;

    /// Makes and registers one object (from its pool), placed at `pos` with its ball type and
    /// number; calls its Init. Null when the kind has no pool or the pool gives nothing.
    std::shared_ptr<ISceneObject> AddObj(SceneObjType sceneObjType, eng::Vec3 pos, int ballType,
                                         int ballNumber);
    /// Unregisters `obj` and puts it back into its pool; nothing when it is not registered.
    void RemoveObj(const std::shared_ptr<ISceneObject>& obj);
    void RemoveObj(ISceneObject* obj);
    std::shared_ptr<ISceneObject> GetObj(SceneObjType sceneObjType, const std::string& entityId) const;
    /// The live map of a kind (do not add or remove while iterating it); null when absent.
    ObjMap* GetObjsOfType(SceneObjType sceneObjType);
    eng::Node* GetRootByLayerName(LayerName layerName) const;
    /// BALL: the BALL layer root; every other kind: the level controller's node.
    eng::Node* GetLayerRoot(SceneObjType sceneObjType) const;

    eng::Node* node() const { return node_.get(); }
    /// Where new balls and chocolate enter the board.
    eng::Vec3 ballOriginPoint() const { return ballOriginPoint_; }
    CCPool* ballPool() const { return ballPool_.get(); }
    CCPool* chocolatePool() const { return chocolatePool_.get(); }
    CCPool* fruitPool() const { return fruitPool_.get(); }

  private:
    void InitRoot();
    void InitPool();
    std::string GenerateUid(SceneObjType sceneObjType);
    CCPool* PoolOf(SceneObjType sceneObjType) const;
    void ClearObjsOfType(SceneObjType sceneObjType);
    void ClearAllObjs();

    int counter_ = 0;
    std::map<std::string, ObjMap> objMap_;
    std::map<std::string, eng::Handle<eng::Node>> rootMap_;
    eng::Handle<eng::Node> node_;
    std::unique_ptr<CCPool> ballPool_, chocolatePool_, fruitPool_;
    const eng::Vec3 ballOriginPoint_{388, 200, 0};
};
