/*
 * Flattens the node tree into one sorted list of drawables and replays it. Build resets the state,
 * then Visit walks each root depth first, passing down a context of transforms, sorting, alpha and
 * clip that each node copies before changing. PushClip stores clip rectangles and returns indices
 * for the items to keep. Draw follows the sorted items and switches the renderer's clip as the
 * index changes. The indices hold only until the next Build, which clears both lists.
 */
#include "engine/render/draw_list.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/render/camera.h"
#include "engine/render/draw.h"

namespace eng::render {

// Takes the extremes of all four corners, since a rotation or flip can make any of them the
// outermost. A 10 by 4 rectangle at the origin under a y flip gives y = -4, height 4.
SDL_FRect PixelBounds(const Affine& m, Rect r) {
    Vec2 p[4] = {m.Apply(r.min), m.Apply({r.max().x, r.min.y}), m.Apply(r.max()),
                 m.Apply({r.min.x, r.max().y})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void DrawList::Build(const std::vector<Node*>& roots, CollectMode mode, Camera* cam, Vec2 targetSize) {
    mode_ = mode;
    cam_ = cam;
    size_ = targetSize;
    seq_ = 0;
    items_.clear();
    clips_.clear();
    pendingClips_.clear();
    Ctx top;
    top.worldToPixels = cam && mode == CollectMode::Camera ? cam->WorldToPixels() : Affine{};
    top.toPixels = top.worldToPixels;
    for (Node* r : roots) Visit(r, top);
    // std::sort is not stable, so seq settles the last tie and keeps tree order among equal items.
    std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.sortLayer != b.sortLayer) return a.sortLayer < b.sortLayer;
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        return a.seq < b.seq;
    });
}

// Rounds outwards so partly covered pixels stay inside: x 10.3 with width 5.2 ends at 15.5, giving
// 10 to 16, width 6. The parent's rectangle is already cut by its own ancestors, so one
// intersection is enough.
int DrawList::PushClip(Node* n, const Affine& toPixels, int parentClip) {
    SDL_FRect f = PixelBounds(toPixels, n->localRect());
    SDL_Rect r{(int)std::floor(f.x), (int)std::floor(f.y), 0, 0};
    r.w = (int)std::ceil(f.x + f.w) - r.x;
    r.h = (int)std::ceil(f.y + f.h) - r.y;
    if (parentClip >= 0) {
        SDL_Rect out;
        // No overlap gives an empty rectangle rather than index -1, which would mean unclipped.
        if (!SDL_IntersectRect(&r, &clips_[parentClip], &out)) out = {r.x, r.y, 0, 0};
        r = out;
    }
    clips_.push_back(r);
    return (int)clips_.size() - 1;
}

void DrawList::Visit(Node* n, const Ctx& parent) {
    if (!n->activeSelf() || n->IsDestroyed()) return;
    Ctx c = parent;
    Affine local = n->LocalMatrix();
    CanvasBase* cv = n->GetComponent<CanvasBase>();
    if (cv && !cv->enabled()) return;  // a switched-off canvas hides all it holds
    bool rootCanvas = cv && !parent.canvas;
    if (rootCanvas && cv->renderMode == CanvasMode::ScreenSpaceCamera) {
        cv->SyncScreenRect();
        if (mode_ != CollectMode::Raycast) {
            Camera* owner = cv->ResolveCamera();
            if (mode_ == CollectMode::Camera && owner != cam_) return;
            if (mode_ == CollectMode::Overlay && owner) return;
        }
        float s = cv->scaleFactor();
        // Puts the canvas origin at the target's centre and flips y: with scale 2 on 800 by 600,
        // local (10, 5) lands at (420, 290).
        c.toPixels = Affine{s, 0, 0, -s, size_.x * 0.5f, size_.y * 0.5f};
        c.worldToPixels = c.toPixels * n->WorldMatrix().Inverse();
        c.screen = true;
    } else {
        if (rootCanvas && (mode_ != CollectMode::Camera || !cam_->SeesLayer(n->layer()))) return;
        c.toPixels = parent.toPixels * local;
    }
    if (cv) {
        // A nested canvas without overrideSorting keeps the sorting inherited through the context.
        if (rootCanvas || cv->overrideSorting) {
            c.sortLayer = cv->sortingLayerID;
            c.order = cv->sortingOrder;
        }
        c.canvas = cv;
    } else if (!c.canvas) {
        c.z += n->localPosition().z;
    }

    // Under a canvas the canvas decided visibility; outside canvases each node's layer does.
    bool draws = c.canvas ? true : (mode_ == CollectMode::Camera && cam_->SeesLayer(n->layer()));
    // Entries past this mark come from this node and its subtree. The search below stops at the
    // mark, and the resize at the end drops them so that siblings are not matched against them.
    size_t pendingBefore = pendingClips_.size();
    for (auto& comp : n->components()) {
        if (!comp->enabled()) continue;
        // This pass ends before drawables are collected, so component order does not matter.
        // Nested groups multiply: 0.5 inside 0.5 gives 0.25.
        if (auto* ag = dynamic_cast<AlphaSource*>(comp.get())) c.alpha *= Clamp01(ag->GroupAlpha());
        if (auto* cs = dynamic_cast<ClipSource*>(comp.get())) {
            Node* target = cs->ClipNode();
            if (target == n)
                c.clip = PushClip(n, c.toPixels, c.clip);
            else if (target)
                pendingClips_.push_back(target);
        }
    }
    if (!pendingClips_.empty() && std::find(pendingClips_.begin(), pendingClips_.begin() + pendingBefore,
                                            n) != pendingClips_.begin() + pendingBefore)
        c.clip = PushClip(n, c.toPixels, c.clip);

    if (draws) {
        for (auto& comp : n->components()) {
            auto* d = dynamic_cast<Drawable*>(comp.get());
            if (!d || !d->enabled()) continue;
            if (mode_ == CollectMode::Raycast && !d->TakesPresses()) continue;
            DrawItem it;
            it.drawable = d;
            it.ctx.toPixels = c.toPixels;
            it.ctx.worldToPixels = c.worldToPixels;
            it.ctx.camera = mode_ == CollectMode::Camera ? cam_ : nullptr;
            it.ctx.canvas = c.canvas;
            it.ctx.screenSpace = c.screen;
            it.ctx.alpha = c.alpha;
            if (d->hasOwnSorting()) {
                it.sortLayer = d->ownSortingLayer();
                it.order = d->ownSortingOrder();
            } else {
                it.sortLayer = c.sortLayer;
                it.order = c.order;
            }
            it.z = c.canvas ? 0 : c.z;
            it.seq = seq_++;
            it.clip = c.clip;
            items_.push_back(it);
        }
    }
    // Children take later seq numbers, so with equal sorting keys they draw over this node.
    for (size_t i = 0; i < n->childCount(); ++i) Visit(n->GetChild(i), c);
    pendingClips_.resize(pendingBefore);
}

void DrawList::Draw() const {
    SDL_Renderer* r = CurrentRenderer();
    int current = -1;
    for (const DrawItem& it : items_) {
        if (it.clip != current) {
            current = it.clip;
            SDL_RenderSetClipRect(r, current >= 0 ? &clips_[current] : nullptr);
        }
        if (current >= 0 && (clips_[current].w <= 0 || clips_[current].h <= 0)) continue;
        it.drawable->Draw(it.ctx);
    }
    if (current >= 0) SDL_RenderSetClipRect(r, nullptr);
}

}  // namespace eng::render
