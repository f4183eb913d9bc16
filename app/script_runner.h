#pragma once
// Runs a JSON script of input steps through the real input path, one step at a time, from a frame
// hook. Steps:
//   {"frames": n}            wait n frames
//   {"seconds": s}           wait s seconds of game time
//   {"click": "node/path"}   press and release the pointer at the centre of that node's rectangle
//                            (paths are searched from the scene roots, then under "Canvas/GUI")
//   {"down": [x, y]} {"move": [x, y]} {"up": true}
//                            the pointer, in canvas units of the 1080 x 1920 reference
//                            (origin at the centre of the screen, y up)
//   {"screenshot": "name"}   save <screenshot dir>/name.png
//   {"waitScreen": "SuccessUI", "timeout": 120}
//                            wait until that screen is open (fails after timeout seconds)
//   {"autoplay": true|false} switch the autoplayer on or off for the levels that follow
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/core/math.h"

class ScriptRunner {
  public:
    ScriptRunner() = default;
    /// Stops running: the frame hook goes with the runner.
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;
    /// Loads the script. False (with a logged error) when the file is missing or malformed.
    bool Load(const std::string& file, const std::string& screenshotDir);
    bool LoadJson(const eng::Json& steps, const std::string& screenshotDir);
    /// Starts running from the engine's frame hook.
    void Start();
    bool finished() const { return finished_; }
    /// Steps that could not be carried out (a node not found, a wait that timed out).
    int failures() const { return failures_; }
    /// Canvas units (reference 1080 x 1920, origin at the centre) to screen pixels.
    static eng::Vec2 CanvasToPixels(eng::Vec2 canvas);

  private:
    void Tick();
    void Fail(const std::string& what);

    eng::Json steps_;
    std::string shotDir_;
    size_t index_ = 0;
    long long wait_ = 0;
    int clickPhase_ = 0;
    eng::Vec2 clickAt_;
    double waitUntil_ = 0;
    bool finished_ = false;
    int failures_ = 0;
    int hook_ = 0;
};
