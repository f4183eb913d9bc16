#include "app/script_runner.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/autoplay_control.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "presentation/gui_system.h"

namespace {
eng::Vec2 V2(const eng::Json& j) {
    return {j.at(0).get<float>(), j.at(1).get<float>()};
}

eng::Node* FindScriptNode(const std::string& path) {
    if (eng::Node* n = eng::SceneManager::FindNode(path)) return n;
    if (eng::Node* n = eng::SceneManager::FindNode("Canvas/GUI/" + path)) return n;
    return nullptr;
}
}  // namespace

bool ScriptRunner::Load(const std::string& file, const std::string& screenshotDir) {
    std::ifstream in(file);
    if (!in) {
        eng::Log::Error("script: cannot read " + file);
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return LoadJson(eng::ParseJson(ss.str()), screenshotDir);
    } catch (const std::exception& e) {
        eng::Log::Error("script: " + file + " is not valid JSON: " + e.what());
        return false;
    }
}

bool ScriptRunner::LoadJson(const eng::Json& steps, const std::string& screenshotDir) {
    if (!steps.is_array()) {
        eng::Log::Error("script: the script must be a JSON array of steps");
        return false;
    }
    for (size_t i = 0; i < steps.size(); ++i)
        if (!steps[i].is_object() || steps[i].empty()) {
            eng::Log::Error("script: step " + std::to_string(i) +
                            " must be an object such as {\"frames\": 10}");
            return false;
        }
    steps_ = steps;
    shotDir_ = screenshotDir.empty() ? "out/script" : screenshotDir;
    return true;
}

void ScriptRunner::Start() {
    eng::Input::UseScriptedPointer(true);
    hook_ = eng::Engine::AddFrameHook([this] { Tick(); });
}

eng::Vec2 ScriptRunner::CanvasToPixels(eng::Vec2 c) {
    if (eng::Canvas* canvas = GuiSystem::GetGuiCanvas()) return canvas->CanvasToScreen(c);
    float s = std::min(eng::Screen::width() / 1080.0f, eng::Screen::height() / 1920.0f);
    return {eng::Screen::width() * 0.5f + c.x * s, eng::Screen::height() * 0.5f + c.y * s};
}

void ScriptRunner::Fail(const std::string& what) {
    ++failures_;
    eng::Log::Error("script: step " + std::to_string(index_) + ": " + what);
}

void ScriptRunner::Tick() {
    if (finished_) return;
    if (wait_ > 0) {
        --wait_;
        return;
    }
    if (clickPhase_ == 1) {  // the press has been seen for two frames: release
        eng::Input::SetScriptedPointer(false, clickAt_);
        clickPhase_ = 0;
        wait_ = 2;
        ++index_;
        return;
    }
    while (index_ < steps_.size()) {
        const eng::Json& s = steps_[index_];
        try {
            if (s.contains("frames")) {
                wait_ = s["frames"].get<long long>() - 1;
                ++index_;
                return;
            }
            if (s.contains("seconds")) {
                wait_ = (long long)(s["seconds"].get<double>() * 60.0 + 0.5) - 1;
                ++index_;
                return;
            }
            if (s.contains("click")) {
                std::string path = s["click"].get<std::string>();
                eng::Node* n = FindScriptNode(path);
                if (!n || !n->activeInHierarchy()) {
                    Fail("no active node \"" + path + "\" to click");
                    ++index_;
                    continue;
                }
                clickAt_ = eng::ScreenRectOf(n).center();
                eng::Input::SetScriptedPointer(true, clickAt_);
                clickPhase_ = 1;
                wait_ = 1;
                return;
            }
            if (s.contains("down") || s.contains("move")) {
                bool down = s.contains("down");
                clickAt_ = CanvasToPixels(V2(down ? s["down"] : s["move"]));
                eng::Input::SetScriptedPointer(true, clickAt_);
                ++index_;
                return;
            }
            if (s.contains("up")) {
                eng::Input::SetScriptedPointer(false, clickAt_);
                ++index_;
                return;
            }
            if (s.contains("screenshot")) {
                std::filesystem::create_directories(shotDir_);
                auto file = std::filesystem::path(shotDir_) / (s["screenshot"].get<std::string>() + ".png");
                if (!eng::Engine::CaptureScreenshot(file)) Fail("screenshot " + file.string() + " failed");
                ++index_;
                continue;
            }
            if (s.contains("waitScreen")) {
                std::string name = s["waitScreen"].get<std::string>();
                if (waitUntil_ == 0) waitUntil_ = eng::Time::time() + s.value("timeout", 120.0);
                auto& open = GuiSystem::activeUi();
                if (std::find(open.begin(), open.end(), name) != open.end()) {
                    waitUntil_ = 0;
                    ++index_;
                    continue;
                }
                if (eng::Time::time() > waitUntil_) {
                    Fail("screen " + name + " did not open in time");
                    waitUntil_ = 0;
                    ++index_;
                    continue;
                }
                return;
            }
            if (s.contains("autoplay")) {
                SetAutoplay(s["autoplay"].get<bool>());
                ++index_;
                continue;
            }
            Fail("unknown step " + s.dump());
            ++index_;
        } catch (const std::exception& e) {
            Fail(std::string("bad step ") + s.dump() + ": " + e.what());
            ++index_;
        }
    }
    finished_ = true;
    eng::Log::Info("script: finished with " + std::to_string(failures_) + " failed step(s)");
}
