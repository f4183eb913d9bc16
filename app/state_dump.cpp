#include "app/state_dump.h"

#include <filesystem>
#include <fstream>

#include "data/data_system.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "framework/cc_game.h"
#include "framework/cc_scene.h"
#include "level/level_manager.h"
#include "presentation/gui_system.h"

eng::OrderedJson CollectGameState() {
    eng::OrderedJson j;
    j["gameState"] = CCGame::GetStateName(CCGame::gameState());
    j["scene"] = eng::SceneManager::activeSceneName();
    j["openScreens"] = GuiSystem::activeUi();
    if (DataSystem::running()) {
        j["user"] = DataSystem::GetUser().Info().ToJson();
        eng::OrderedJson runtime = eng::OrderedJson::object();
        runtime["selectLevel"] = DataSystem::GetRuntimeData<int>("selectLevel");
        j["runtime"] = runtime;
    }
    if (LevelManager* lm = LevelManager::GetInstance(); lm && lm->ccScene) {
        eng::OrderedJson level;
        level["level"] = lm->curLevel;
        level["info"] = lm->ccScene->Info().ToJson();
        level["temp"] = lm->ccScene->Temp().ToJson();
        // The idle hint: whether it shows, and the balls it pulses (registry id, number).
        eng::OrderedJson hint;
        hint["enabled"] = LevelManager::HintEnabled();
        hint["showing"] = !lm->hintBalls.empty();
        eng::OrderedJson balls = eng::OrderedJson::array();
        for (const auto& ball : lm->hintBalls)
            if (ball) balls.push_back({{"id", ball->EntityId()}, {"number", ball->number}});
        hint["balls"] = balls;
        level["hint"] = hint;
        level["noMoveShakes"] = lm->noMoveShakes;
        // The board's balls where they lie (world units), e.g. for scripts that drag a link.
        eng::OrderedJson board = eng::OrderedJson::array();
        if (auto* table = lm->ccScene->GetObjsOfType(SceneObjType::BALL))
            for (const auto& [id, obj] : *table) {
                auto* ball = dynamic_cast<Ball*>(obj.get());
                eng::Node* n = ball ? ball->GetNode() : nullptr;
                if (!n) continue;
                const eng::Vec3 p = n->position();
                board.push_back({{"id", ball->EntityId()}, {"number", ball->number}, {"x", p.x}, {"y", p.y}});
            }
        level["balls"] = board;
        j["level"] = level;
    }
    return j;
}

bool WriteGameState(const std::string& file) {
    std::string text = CollectGameState().dump(2);
    std::filesystem::path p(file);
    std::filesystem::path tmp = p;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        out << text << "\n";
        if (!out) {
            eng::Log::Error("dump-state: cannot write " + tmp.string());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, p, ec);
    if (ec) {
        eng::Log::Error("dump-state: cannot write " + file + ": " + ec.message());
        return false;
    }
    return true;
}
