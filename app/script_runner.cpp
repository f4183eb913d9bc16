/*
 * Checks a JSON list of input steps as a whole, then carries it out a little per frame as scripted
 * pointer, key and screenshot actions. Load reads and parses a file and passes it to LoadJson,
 * which validates and stores the steps; Start then hooks Tick into the engine's frames. Between
 * frames the progress lives in index_ (the current step), wait_ (ticks still to skip), clickPhase_
 * (a press awaiting its release) and waitUntil_ (the deadline of a screen wait). A step that fails
 * while running is logged and counted, and the script goes on with the next one.
 */
#include "app/script_runner.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/autoplay_control.h"
#include "engine/core/engine.h"
#include "engine/core/file_read.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "presentation/gui_system.h"

namespace {
// at() throws when an entry is missing; StepFault has already made sure that the points of "down",
// "move" and "tap" are pairs of numbers.
eng::Vec2 V2(const eng::Json& j) {
    return {j.at(0).get<float>(), j.at(1).get<float>()};
}

// Bounds of a script's numbers: a wait of more than about nineteen days of game time, or a point
// a million canvas units off the screen, is a fault of the script.
constexpr double kMaxFrames = 1e8, kMaxSeconds = 1e6, kMaxCoordinate = 1e6;

// Both ends are allowed. The type is tested first because get<double>() throws on a text or an
// array.
bool NumberIn(const eng::Json& j, double lo, double hi) {
    if (!j.is_number()) return false;
    const double v = j.get<double>();
    return std::isfinite(v) && v >= lo && v <= hi;
}

// A screenshot name stays inside the screenshot folder: relative, without "..", not empty.
bool SafeShotName(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    const std::filesystem::path p(name);
    // Joining a folder with an absolute path by "/" drops the folder, so a rooted name would be
    // written outside it.
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    // Compares whole path parts: "a..b" and "menu/open" pass, while "a/../b" is refused even
    // though it would end up inside the folder.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

// What is wrong with a step's values; "" when nothing is. Steps it does not know are left to the
// runner, which reports them when it reaches them.
std::string StepFault(const eng::Json& s) {
    // Prints a bound as a whole number, 100000000 rather than 100000000.000000.
    auto fmt = [](double v) { return std::to_string(static_cast<long long>(v)); };
    if (s.contains("frames") && !NumberIn(s["frames"], 0, kMaxFrames))
        return "\"frames\" must be a number from 0 to " + fmt(kMaxFrames);
    if (s.contains("seconds") && !NumberIn(s["seconds"], 0, kMaxSeconds))
        return "\"seconds\" must be a number from 0 to " + fmt(kMaxSeconds);
    if (s.contains("timeout") && !NumberIn(s["timeout"], 0, kMaxSeconds))
        return "\"timeout\" must be a number from 0 to " + fmt(kMaxSeconds);
    for (const char* key : {"down", "move"}) {
        if (!s.contains(key)) continue;
        const eng::Json& p = s[key];
        if (!p.is_array() || p.size() != 2 || !NumberIn(p[0], -kMaxCoordinate, kMaxCoordinate) ||
            !NumberIn(p[1], -kMaxCoordinate, kMaxCoordinate))
            return std::string("\"") + key + "\" must be [x, y], each within " + fmt(kMaxCoordinate) +
                   " canvas units of the centre";
    }
    // Window pixels are counted from a corner, not from the centre as canvas units are, so
    // negative values are refused here.
    if (s.contains("tap")) {
        const eng::Json& p = s["tap"];
        if (!p.is_array() || p.size() != 2 || !NumberIn(p[0], 0, kMaxCoordinate) ||
            !NumberIn(p[1], 0, kMaxCoordinate))
            return "\"tap\" must be [x, y] in window pixels, each from 0 to " + fmt(kMaxCoordinate);
    }
    for (const char* key : {"click", "waitScreen", "screenshot", "key"})
        if (s.contains(key) && !s[key].is_string()) return std::string("\"") + key + "\" must be a text";
    // Relies on the loop above having refused a name that is not a text; get<std::string>() would
    // throw otherwise.
    if (s.contains("screenshot") && !SafeShotName(s["screenshot"].get<std::string>()))
        return "\"screenshot\" must name a file inside the screenshot folder (no \"..\", no absolute path)";
    if (s.contains("autoplay") && !s["autoplay"].is_boolean()) return "\"autoplay\" must be true or false";
    return "";
}

eng::Node* FindScriptNode(const std::string& path) {
    if (eng::Node* n = eng::SceneManager::FindNode(path)) return n;
    if (eng::Node* n = eng::SceneManager::FindNode("Canvas/GUI/" + path)) return n;
    return nullptr;
}
}  // namespace

bool ScriptRunner::Load(const std::string& file, const std::string& screenshotDir) {
    // A FIFO or a device (/dev/zero) is refused before it is read, and so is a file past the bound.
    std::string text, error;
    const auto read = eng::ReadBoundedFile(file, eng::MaxInputFileBytes, eng::FollowLinks::yes, text, error);
    if (read != eng::ReadStatus::ok) {
        eng::Log::Error("script: cannot read " + file + " (" +
                        (read == eng::ReadStatus::absent ? std::string("no such file") : error) + ")");
        return false;
    }
    try {
        // LoadJson runs inside the try too, so an exception from it is also logged and turned into
        // false.
        return LoadJson(eng::ParseJson(text), screenshotDir);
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
    // Each step is checked before the first one runs, so a mistake late in the script is reported
    // at load time, with its index counted from 0.
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!steps[i].is_object() || steps[i].empty()) {
            eng::Log::Error("script: step " + std::to_string(i) +
                            " must be an object such as {\"frames\": 10}");
            return false;
        }
        if (std::string fault = StepFault(steps[i]); !fault.empty()) {
            eng::Log::Error("script: step " + std::to_string(i) + " " + steps[i].dump() + ": " + fault);
            return false;
        }
    }
    // Stored only after all steps passed: a refused script leaves the steps and the folder as they
    // were.
    steps_ = steps;
    shotDir_ = screenshotDir.empty() ? "out/script" : screenshotDir;
    return true;
}

ScriptRunner::~ScriptRunner() {
    // The hook's lambda holds this object's address, so it must not outlive the runner. 0 means
    // that Start was not called.
    if (hook_) eng::Engine::RemoveFrameHook(hook_);
}

void ScriptRunner::Start() {
    eng::Input::UseScriptedPointer(true);
    hook_ = eng::Engine::AddFrameHook([this] { Tick(); });
}

// Without a GUI canvas the 1080 x 1920 reference is scaled to fit the screen and centred. On a 540
// x 960 screen s is 0.5, so (100, -200) becomes (270 + 50, 480 - 100) = (320, 380).
eng::Vec2 ScriptRunner::CanvasToPixels(eng::Vec2 c) {
    if (eng::Canvas* canvas = GuiSystem::GetGuiCanvas()) return canvas->CanvasToScreen(c);
    float s = std::min(eng::Screen::width() / 1080.0f, eng::Screen::height() / 1920.0f);
    return {eng::Screen::width() * 0.5f + c.x * s, eng::Screen::height() * 0.5f + c.y * s};
}

// The message takes its number from index_, so call this before moving on to the next step.
void ScriptRunner::Fail(const std::string& what) {
    ++failures_;
    eng::Log::Error("script: step " + std::to_string(index_) + ": " + what);
}

void ScriptRunner::Tick() {
    if (finished_) return;
    // The script drives the pointer for as long as it runs: whoever switched the pointer back in
    // between (the autoplayer hands back the mode it saw when it was switched on) does not leave
    // the script's clicks dead.
    eng::Input::UseScriptedPointer(true);
    // Skips one tick per count. A step of 3 frames sets wait_ to 2 and returns, so the next step
    // runs three ticks later; 0 frames gives -1, which waits no longer than 1 frame does.
    if (wait_ > 0) {
        --wait_;
        return;
    }
    // Second half of a click: pressed at tick T, released at T+2, next step at T+5. index_ moves
    // on only here, so that the step stays current while the pointer is down.
    if (clickPhase_ == 1) {  // the press has been seen for two frames: release
        eng::Input::SetScriptedPointer(false, clickAt_);
        clickPhase_ = 0;
        wait_ = 2;
        ++index_;
        return;
    }
    // Steps that take no time "continue" within the same tick; those that need a frame to pass
    // return. When a step has several action keys, the first one tested below decides.
    while (index_ < steps_.size()) {
        const eng::Json& s = steps_[index_];
        try {
            if (s.contains("frames")) {
                wait_ = std::llround(s["frames"].get<double>()) - 1;
                ++index_;
                return;
            }
            if (s.contains("seconds")) {
                // Counts frames at 60 a second: 1.5 seconds becomes 90 frames, so wait_ is 89.
                wait_ = std::llround(s["seconds"].get<double>() * 60.0) - 1;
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
                // The point is kept for the release, which therefore lands where the press did
                // even if the node has moved since.
                clickAt_ = eng::ScreenRectOf(n).center();
                eng::Input::SetScriptedPointer(true, clickAt_);
                clickPhase_ = 1;
                wait_ = 1;
                return;
            }
            if (s.contains("down") || s.contains("move")) {
                // Both keys hold the pointer pressed at the new point, one step per frame, so a
                // row of "move" steps makes a drag; "down" wins if both are present.
                bool down = s.contains("down");
                clickAt_ = CanvasToPixels(V2(down ? s["down"] : s["move"]));
                eng::Input::SetScriptedPointer(true, clickAt_);
                ++index_;
                return;
            }
            if (s.contains("tap")) {
                clickAt_ = eng::Screen::WindowToView(V2(s["tap"]));
                eng::Input::TapScripted(clickAt_);
                wait_ = 2;
                ++index_;
                return;
            }
            if (s.contains("key")) {
                eng::Input::PressKey(s["key"].get<std::string>());
                wait_ = 1;
                ++index_;
                return;
            }
            // Releases at the last point used, because the step carries no position; its value is
            // not read.
            if (s.contains("up")) {
                eng::Input::SetScriptedPointer(false, clickAt_);
                ++index_;
                return;
            }
            if (s.contains("screenshot")) {
                auto file = std::filesystem::path(shotDir_) / (s["screenshot"].get<std::string>() + ".png");
                // A name may contain subfolders, such as "menu/open". If they cannot be created,
                // the exception is caught below and counts as a failed step.
                std::filesystem::create_directories(file.parent_path());
                if (!eng::Engine::CaptureScreenshot(file)) Fail("screenshot " + file.string() + " failed");
                ++index_;
                continue;
            }
            if (s.contains("waitScreen")) {
                std::string name = s["waitScreen"].get<std::string>();
                // 0 means that no wait is running. The deadline is set on the first tick of the
                // step and cleared on both ways out, so that the next "waitScreen" gets its own.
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
                // Leaves index_ alone, so the same step is tested again on the next tick.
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
            // Steps on past the bad step; without that the loop would throw on it again and again.
            Fail(std::string("bad step ") + s.dump() + ": " + e.what());
            ++index_;
        }
    }
    // Reached once the last step's own wait has run out, since waiting ticks return before the
    // loop.
    finished_ = true;
    eng::Log::Info("script: finished with " + std::to_string(failures_) + " failed step(s)");
}
