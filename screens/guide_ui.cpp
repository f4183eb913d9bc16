/*
 * Shows the tutorial picture for the current level and reports its opening and closing. First use
 * and reuse both go through Show, so the picture follows the level being played even when the same
 * node is shown again.
 */
#include "screens/guide_ui.h"

#include <string>

#include "engine/core/node.h"
#include "engine/ui/image.h"
#include "framework/cc_config.h"
#include "level/level_manager.h"
#include "sdk/sdk_bridger.h"

namespace {

void Report(CCConfig::EventType type, CCConfig::EventName name, const std::string& data) {
    if (SdkBridger* sdk = SdkBridger::GetInstance()) sdk->PostDesignEvent(type, name, data);
}

}  // namespace

void GuideUI::OnFirstUse() {
    Show();
}

void GuideUI::OnReuse() {
    Show();
}

void GuideUI::Show() {
    Report(CCConfig::EventType::GUI, CCConfig::EventName::OPEN_GUI, "GuideUI");
    node()->SetLocalPosition({0, 0, 0});
    eng::Node* image = node()->Find("Image");
    image_ = image ? image->handle() : eng::Handle<eng::Node>();
    if (eng::Node* exit = node()->Find("Exit")) AddClickEvent(exit, Callback::Of<&GuideUI::Close>(this));

    const int level = LevelManager::GetCurLevel();
    // On other levels the panel still opens with its exit bound, but the picture is left as it is
    // and no guide step is reported.
    if (level != 1 && level != 3 && level != 6) return;
    // Used for both the picture and the report: level 3 gives "level3" and the sprite
    // "Atlas/guide/level3guide".
    const std::string name = "level" + std::to_string(level);
    if (image) {
        if (auto* picture = image->GetComponent<eng::Image>())
            picture->SetSprite("Atlas/guide/" + name + "guide");
    }
    Report(CCConfig::EventType::GUIDE, CCConfig::EventName::GUIDE_STEP, name);
}

void GuideUI::Close(const Args& args) {
    Report(CCConfig::EventType::GUI, CCConfig::EventName::CLOSE_GUI, "GuideUI");
    CCGui::Close(args);
}
