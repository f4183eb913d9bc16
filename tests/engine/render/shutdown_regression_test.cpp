// Faults found while fuzzing the renderer (fuzz/fuzz_template): shutting down late.
#include <cstdlib>

#include "render_fixture.h"

using namespace eng;
using namespace fizz_test;

namespace {

// Engine::Shutdown run during static teardown (from an atexit handler, or the destructor of a
// static object that owns the engine, such as a level runner) closed fonts through the text
// cache after that cache's own static had been destroyed: a use after free in
// render::ClearTextCaches (engine/render/text_cache.cpp). The other engine statics outlive the
// teardown; the text cache must too. Only a sanitized build sees the fault.
TEST_F(RenderTest, ShutdownDuringStaticTeardownAfterDrawingText) {
    EXPECT_EXIT(
        {
            InstantiateJson(
                Json::parse(R"({ "name": "UI", "components": [ { "type": "Canvas", "mode": "screen" } ],
              "children": [ { "name": "L", "rect": { "size": [400, 100] },
                "components": [ { "type": "Text", "text": "late", "size": 40 } ] } ] })"),
                nullptr, "test");
            std::atexit(Engine::Shutdown);  // registered before the cache exists: runs after it is gone
            Frames();
            Capture();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
