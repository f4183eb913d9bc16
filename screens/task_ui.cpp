/*
 * Runs the level briefing: finds its two goal panels, times its stay with chained tweens, and
 * fills in the goal from the current scene. The data update tries the collect tasks first and
 * falls back to the score text when there are none, so one of the two panels is switched on and
 * the other off. The end of the slide leads to Finish, which queues the lesson or guide and closes
 * the screen.
 */
#include "screens/task_ui.h"

#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "framework/cc_config.h"
#include "framework/cc_scene.h"
#include "framework/msg_system.h"
#include "level/level_manager.h"
#include "presentation/gui_system.h"

namespace {

void SetText(eng::Node* node, const std::string& text) {
    if (!node) return;
    if (auto* t = node->GetComponent<eng::Text>()) t->SetText(text);
}

std::shared_ptr<CCScene> LevelScene() {
    LevelManager* level = LevelManager::GetInstance();
    return level ? level->ccScene() : nullptr;
}

}  // namespace

void TaskUI::OnFirstUse() {
    if (eng::Node* n = node()->Find("ScoreInfo")) scoreInfoNode_ = n->handle();
    if (eng::Node* n = node()->Find("CollectInfo")) collectInfoNode_ = n->handle();

    // Hold (a scale tween to where it already is), then slide away; the tweens go with the node.
    eng::Handle<eng::Component> self = handle();
    // The callbacks hold a handle rather than this, and look it up again at each stage, so a
    // briefing that is gone by then ends the chain quietly.
    eng::Tween::ScaleTo(node(), 1.0f, HoldTime).OnComplete([self] {
        auto* ui = static_cast<TaskUI*>(self.get());
        if (!ui) return;
        eng::Tween::MoveTo(ui->node(), {2000, 0, 0}, SlideTime).OnComplete([self] {
            if (auto* done = static_cast<TaskUI*>(self.get())) done->Finish();
        });
    });
}

void TaskUI::Finish() {
    // Level 1 teaches on the board itself, once; the lesson waits for the pour as the cards do.
    if (LevelManager::GetCurLevel() == 1 && !LevelManager::LessonSeen())
        if (LevelManager* level = LevelManager::GetInstance())
            level->AfterPour(Callback([](const Args&) {
                // Looked up again because the level manager may have changed or gone between
                // queuing and the end of the pour.
                if (LevelManager* now = LevelManager::GetInstance()) now->StartLesson();
            }));
    // The guide card waits for the pour to end: pieces falling would show through it.
    if (HasGuide(LevelManager::GetCurLevel())) {
        if (LevelManager* level = LevelManager::GetInstance())
            level->AfterPour(Callback([](const Args&) { GuiSystem::Add("GuideUI"); }));
        else
            GuiSystem::Add("GuideUI");
    }
    Close({});
}

void TaskUI::UpdateData(const Args& /*args*/) {
    const bool collect = UpdateTaskOfCollect();
    if (!collect) UpdateTaskOfScore();
    if (eng::Node* n = scoreInfoNode_.get()) n->SetActive(!collect);
    if (eng::Node* n = collectInfoNode_.get()) n->SetActive(collect);
}

// Without a scene nothing is stored or dispatched, and the false result selects the score panel. A
// missing panel only skips the texts; the target type is still decided.
bool TaskUI::UpdateTaskOfCollect() {
    auto scene = LevelScene();
    if (!scene) return false;
    int sum = 0;
    bool any = false;
    eng::Node* collect = collectInfoNode_.get();
    for (int k = 2; k <= 4; ++k) {
        const std::string task = "task" + std::to_string(k);
        const int need = scene->GetInfo(task);
        eng::Node* text = collect ? collect->Find(task + "/Text") : nullptr;
        if (text) text->SetActive(true);
        if (need <= 0) {
            SetText(text, "0");
            continue;
        }
        // Reached for positive counts only. Needs of 10, 0 and 5 print "10", "0" and "5", store
        // task2 and task4, and give targetType 1 and taskcount 15.
        scene->SetTemp(task, need);
        SetText(text, std::to_string(need));
        sum += need;
        any = true;
    }
    scene->SetTemp("targetType", sum > 0 ? 1 : 0);
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_TARGET_TYPE);
    scene->SetTemp("taskcount", sum);
    if (collect) collect->SetActive(any);
    return any;
}

void TaskUI::UpdateTaskOfScore() {
    auto scene = LevelScene();
    eng::Node* info = scoreInfoNode_.get();
    if (!scene || !info) return;
    SetText(info->Find("Score"), scene->GetInfo<std::string>("detail"));
}
