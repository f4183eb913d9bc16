/*
 * Shows the lost level's score and targets and offers a restart. Both come from the scene held by
 * the LevelManager: the score is written in OnFirstUse, the targets in UpdateData.
 */
#include "screens/defeat_ui.h"

#include <string>

#include "engine/core/node.h"
#include "engine/ui/text.h"
#include "framework/cc_config.h"
#include "framework/cc_game.h"
#include "framework/cc_scene.h"
#include "level/level_manager.h"
#include "presentation/audio_system.h"
#include "screens/success_ui.h"
#include "sdk/sdk_bridger.h"

namespace {

// Without an SdkBridger instance the event is dropped silently.
void Report(CCConfig::EventType type, CCConfig::EventName name, const std::string& data) {
    if (SdkBridger* sdk = SdkBridger::GetInstance()) sdk->PostDesignEvent(type, name, data);
}

}  // namespace

void DefeatUI::OnFirstUse() {
    Report(CCConfig::EventType::GUI, CCConfig::EventName::OPEN_GUI, "DefeatUI");
    AudioSystem::Play("USER", "defeat", false, 1.0f);
    if (eng::Node* restart = node()->Find("Restart"))
        AddClickEvent(restart, Callback::Of<&DefeatUI::Restart>(this));
    LevelManager* level = LevelManager::GetInstance();
    // A missing label, manager or scene leaves the label's text as the template has it.
    if (eng::Node* label = node()->Find("Score"); label && level && level->ccScene)
        if (auto* text = label->GetComponent<eng::Text>())
            text->SetText(std::to_string(level->ccScene->GetTemp("score")));
}

void DefeatUI::UpdateData(const Args& /*args*/) {
    LevelManager* level = LevelManager::GetInstance();
    if (level && level->ccScene) ShowLevelTargets(node(), *level->ccScene);
}

// The close is reported before CCGame::Start takes over; the screen is not removed here.
void DefeatUI::Restart(const Args& /*args*/) {
    AudioSystem::Play("GUI", "click", false, 1.0f);
    Report(CCConfig::EventType::GUI, CCConfig::EventName::CLOSE_GUI, "DefeatUI");
    CCGame::Start();
}
