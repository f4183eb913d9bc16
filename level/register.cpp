/*
 * Fills two lookup tables at start-up: component classes keyed by a string, and object factories
 * keyed by SceneObjType.
 */
#include "level/register.h"

#include "engine/core/component.h"
#include "framework/cc_scene.h"
#include "level/auto_destroy.h"
#include "level/autoplayer.h"
#include "level/ball.h"
#include "level/chocolate.h"
#include "level/fruit.h"
#include "level/jar_catcher.h"
#include "level/level_manager.h"
#include "level/trigger.h"

void RegisterLevelComponents() {
    // The string is the key, separate from the class name: renaming a class leaves it valid, but
    // changing the string breaks templates that use it.
    eng::ComponentRegistry::Register<LevelManager>("LevelManager");
    eng::ComponentRegistry::Register<BallRefer>("BallRefer");
    eng::ComponentRegistry::Register<FruitRefer>("FruitRefer");
    eng::ComponentRegistry::Register<ObjRefer>("ObjRefer");
    eng::ComponentRegistry::Register<Trigger>("Trigger");
    eng::ComponentRegistry::Register<AutoDestroy>("AutoDestroy");
    eng::ComponentRegistry::Register<JarCatcher>("JarCatcher");
    eng::ComponentRegistry::Register<Autoplayer>("Autoplayer");

    // The pools' templates: a ball of 2 (COMMON), a chocolate, a fruit of kind 2.
    CCScene::RegisterObjectFactory(SceneObjType::BALL,
                                   [] { return std::make_shared<Ball>(2, BallType::COMMON); });
    // The factories capture nothing, so they can run long after this function returns, each call
    // giving a new object.
    CCScene::RegisterObjectFactory(SceneObjType::CHOCOLATE, [] { return std::make_shared<Chocolate>(); });
    // No kind is passed, so it comes from Fruit's own defaults.
    CCScene::RegisterObjectFactory(SceneObjType::FRUIT, [] { return std::make_shared<Fruit>(); });
}
