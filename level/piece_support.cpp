/*
 * Looks up sprites by name and clones piece templates under the scene's BALL layer. MakePieceNode
 * takes its parent from PieceLayerRoot, which asks the running LevelManager afresh on each call,
 * so nothing is cached between levels.
 */
#include "level/piece_support.h"

#include "engine/core/node.h"
#include "engine/core/template.h"
#include "engine/ui/image.h"
#include "framework/cc_log.h"
#include "framework/cc_scene.h"
#include "level/level_manager.h"
#include "presentation/asset_lib.h"

eng::SpritePtr FindLevelSprite(const std::string& name) {
    return AssetLib::FindSprite(name);
}

void ShowLevelSprite(eng::Node* node, const std::string& name) {
    auto* image = node ? node->GetComponent<eng::Image>() : nullptr;
    if (!image) return;
    if (auto sprite = FindLevelSprite(name)) image->SetSprite(std::move(sprite));
}

eng::Node* PieceLayerRoot() {
    LevelManager* level = LevelManager::GetInstance();
    return level && level->ccScene() ? level->ccScene()->GetLayerRoot(SceneObjType::BALL) : nullptr;
}

eng::Node* MakePieceNode(const std::string& templatePath) {
    auto tpl = eng::Resources::LoadTemplate(templatePath);
    if (!tpl) {
        CCLog::E("Missing piece template " + templatePath);
        return nullptr;
    }
    eng::Node* node = eng::Instantiate(tpl, PieceLayerRoot());
    // The clone's scale is overwritten, so a scale set on the template's root has no effect.
    if (node) node->SetLocalScale({1, 1, 1});
    return node;
}
