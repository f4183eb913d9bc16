#pragma once
// Gathering what a camera draws: a walk over the scene that works out, for every drawable, its
// transform to target pixels, its sorting key and its clip rectangle. The same walk (in raycast
// mode) gives the UI's hit testing its order, so what is drawn on top is what takes the press.
#include <SDL.h>

#include <vector>

#include "engine/render/drawable.h"

namespace eng {
class Node;
}  // namespace eng

namespace eng::render {

struct DrawItem {
    Drawable* drawable = nullptr;
    DrawContext ctx;
    int sortLayer = 0;
    int order = 0;
    float z = 0;    ///< world depth outside canvases: farther (larger z) draws first
    int seq = 0;    ///< tree order, depth first
    int clip = -1;  ///< index into DrawList::clips(), -1 = none
};

enum class CollectMode {
    Camera,   ///< world nodes the camera sees, plus the screen canvases it draws
    Overlay,  ///< screen canvases that no camera draws
    Raycast,  ///< every root screen canvas's raycast targets, for hit testing
};

class DrawList {
  public:
    /// Walks the roots and collects sorted items. `targetSize` is the pixel size drawn into.
    void Build(const std::vector<Node*>& roots, CollectMode mode, Camera* cam, Vec2 targetSize);
    /// Draws the items in order, applying their clip rectangles; clears the clip afterwards.
    void Draw() const;
    const std::vector<DrawItem>& items() const { return items_; }
    const SDL_Rect* clip(int i) const { return i >= 0 ? &clips_[i] : nullptr; }

  private:
    struct Ctx {
        Affine toPixels;  // parent's local space → pixels
        Affine worldToPixels;
        CanvasBase* canvas = nullptr;
        bool screen = false;
        int sortLayer = 0, order = 0;
        float z = 0;
        float alpha = 1;
        int clip = -1;
    };
    void Visit(Node* n, const Ctx& parent);
    int PushClip(Node* n, const Affine& toPixels, int parentClip);

    CollectMode mode_ = CollectMode::Camera;
    Camera* cam_ = nullptr;
    Vec2 size_;
    int seq_ = 0;
    std::vector<DrawItem> items_;
    std::vector<SDL_Rect> clips_;
    std::vector<Node*> pendingClips_;
};

/// Axis-aligned pixel bounds of a local rectangle through a transform.
SDL_FRect PixelBounds(const Affine& m, Rect local);

}  // namespace eng::render
