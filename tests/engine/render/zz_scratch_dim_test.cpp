/*
 * Draws one sprite over a white backdrop in five rectangle layouts, each as Simple and as Sliced,
 * and prints the centre and corner colours. No pixel is asserted, so the output has to be read by
 * hand.
 */
#include "engine/ui/image.h"
#include "render_fixture.h"
using namespace eng;
using namespace fizz_test;
TEST_F(RenderTest, ScratchDim) {
    WritePng("Atlas/white", 16, 16, {255, 255, 255, 255});
    std::filesystem::create_directories(dir_/"res"/"Atlas"); std::filesystem::copy_file("/work/main/resources/Atlas/ui/main/dim.png", dir_/"res"/"Atlas"/"dim.png");
    const char* rects[] = {R"({ "stretch": true })", R"({ "size": [3000, 4000] })", R"({ "size": [1080, 1920], "anchoredPosition": [300, 0] })",
        R"({ "size": [100, 100] })", R"({ "size": [1080, 1920] })"};
    for (const char* rect : rects) for (const char* type : {"Simple", "Sliced"}) {
        SceneManager::DestroyAll();
        std::string js = std::string(R"({ "name": "UI", "components": [ { "type": "Canvas", "mode": "screen" } ],
      "children": [ { "name": "Back", "rect": { "stretch": true }, "components": [ { "type": "Image", "sprite": "Atlas/white" } ] },
      { "name": "Dim", "rect": )") + rect + R"(, "components": [ { "type": "Image", "sprite": "Atlas/dim", "imageType": ")" + type + R"(" } ] } ] })";
        Build(js.c_str());
        Frames();
        Capture();
        // The 100 x 100 rectangle and the one shifted by 300 units (150 px) don't reach (5, 5), so
        // their corner reading shows the backdrop alone.
        std::cout << rect << type << " centre " << Pixel(270, 480) << " corner " << Pixel(5, 5) << "\n";
    }
}
