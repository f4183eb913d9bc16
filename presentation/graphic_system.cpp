/*
 * Draws lines through two kinds of reusable grapher, one that issues GL lines after a camera has
 * rendered and one that feeds a LineRenderer whose picture a separate camera puts into a texture
 * shown on the GUI canvas. Add takes a grapher from its pool, fills in its fields and returns it;
 * Remove and Clear put graphers back, which empties them. The pools are built when Add needs them,
 * and built again once their node is gone or the registry no longer knows them.
 */
#include "presentation/graphic_system.h"

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/gl.h"
#include "engine/render/line_renderer.h"
#include "engine/render/render_texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/raw_image.h"
#include "presentation/gui_system.h"

namespace {

struct GraphicState {
    GraphicSystem::PoolRegistry registry;
    std::shared_ptr<CCPool> glPool, lrPool;
    eng::Handle<eng::Node> glNode, lrNode, lrCamera, rawImage;
};

GraphicState& S() {
    return eng::RunState<GraphicState>();
}

template <class T>
T* Named(T* component, const char* typeName) {
    component->SetTypeName(typeName);
    return component;
}

// A pool can hand out its grapher while it holds one whose node is alive and, with a registry, is
// still the pool registered under its name (a scene switch releases and unregisters it).
bool Usable(const std::shared_ptr<CCPool>& pool, const char* name, const eng::Handle<eng::Node>& node) {
    if (!pool || !node) return false;
    if (pool->IdleCount() + pool->ActiveCount() == 0) return false;
    const auto& reg = S().registry;
    if (reg.get && reg.get(name) != pool) return false;
    return true;
}

void Register(const char* name, const std::shared_ptr<CCPool>& pool) {
    auto& reg = S().registry;
    if (reg.get && reg.remove && reg.get(name)) reg.remove(name);  // a stale pool left behind
    if (reg.add) reg.add(name, pool);
}

void DestroyIfAlive(eng::Handle<eng::Node>& h) {
    if (eng::Node* n = h.get()) eng::Node::Destroy(n);
    h = nullptr;
}

std::shared_ptr<CCPool> GlPool() {
    GraphicState& s = S();
    if (Usable(s.glPool, GraphicSystem::GlPoolName, s.glNode)) return s.glPool;
    DestroyIfAlive(s.glNode);
    eng::Node* node = eng::Node::Create("Grapher");
    auto* grapher = Named(node->AddComponent<GlGrapher>(), "GlGrapher");
    s.glNode = node->handle();
    s.glPool = std::make_shared<CCPool>(ShareComponent(grapher), 1);
    Register(GraphicSystem::GlPoolName, s.glPool);
    return s.glPool;
}

std::shared_ptr<CCPool> LrPool() {
    GraphicState& s = S();
    // Grapher, camera and picture work only as a set, so when one is missing the others are
    // destroyed and all are built again.
    if (Usable(s.lrPool, GraphicSystem::LrPoolName, s.lrNode) && s.rawImage && s.lrCamera) return s.lrPool;
    DestroyIfAlive(s.lrNode);
    DestroyIfAlive(s.lrCamera);
    DestroyIfAlive(s.rawImage);

    eng::Node* node = eng::Node::Create("Grapher");
    auto* grapher = Named(node->AddComponent<LrGrapher>(), "LrGrapher");
    s.lrNode = node->handle();

    eng::Node* camNode = eng::Node::Create("LRCamera");
    auto* cam = Named(camNode->AddComponent<eng::Camera>(), "Camera");
    // The camera draws into this texture and the image below shows it, so both must get the same
    // object.
    auto texture = std::make_shared<eng::RenderTexture>(eng::Screen::width(), eng::Screen::height());
    cam->targetTexture = texture;
    cam->clearFlags = eng::CameraClear::SolidColor;
    cam->backgroundColor = {0, 0, 0, 0};
    cam->cullingMask = eng::Layers::Mask({"Default"});
    cam->orthographic = true;
    cam->orthographicSize = 5;
    camNode->SetPosition({0, 0, -100});
    camNode->SetRotation(0);
    s.lrCamera = camNode->handle();

    eng::Canvas* root = GuiSystem::GetGuiCanvas();
    eng::Node* raw = eng::Node::Create("GrapherRawImage", root ? root->node() : nullptr);
    raw->SetLayer("UI");
    auto* image = Named(raw->AddComponent<eng::RawImage>(), "RawImage");
    image->renderTexture = texture;
    image->raycastTarget = false;  // a picture over the whole canvas must not eat the screens' clicks
    auto* canvas = Named(raw->AddComponent<eng::Canvas>(), "Canvas");
    canvas->overrideSorting = true;
    canvas->sortingOrder = 2;
    raw->SetLocalPosition({0, 0, 0});
    raw->Stretch();
    raw->SetLocalScale({1, 1, 1});
    s.rawImage = raw->handle();

    s.lrPool = std::make_shared<CCPool>(ShareComponent(grapher), 1);
    Register(GraphicSystem::LrPoolName, s.lrPool);
    return s.lrPool;
}

template <class T>
T* Take(const std::shared_ptr<CCPool>& pool) {
    if (!pool) return nullptr;
    // The cast gives null both for an empty result and for an object of another type; Add then
    // returns null, so its callers must check.
    return dynamic_cast<T*>(pool->Add(PoolScaleType::RECYCLE, {0, 0}).get());
}

void PutBackAll(const std::shared_ptr<CCPool>& pool) {
    if (!pool) return;
    // Put takes the item out of the active set, so the loop asks for the first one afresh each
    // time instead of iterating; the break ends it if the pool counts active items but hands out
    // none.
    while (pool->ActiveCount() > 0) {
        auto item = pool->FirstActive();
        if (!item) break;
        pool->Put(item);
    }
}

}  // namespace

// ---------------------------------------------------------------- graphers

void Grapher::CreateMaterial() {
    mat = std::make_shared<GraphicMaterial>();
}

std::vector<eng::Vec2> GlGrapher::Segments() const {
    std::vector<eng::Vec2> pts;
    // Each neighbouring pair becomes one segment, so points A, B, C give A, B, B, C. Starting at 1
    // yields nothing for zero or one point, and z is dropped.
    for (size_t i = 1; i < vectors.size(); ++i) {
        pts.push_back(vectors[i - 1].xy());
        pts.push_back(vectors[i].xy());
    }
    return pts;
}

void GlGrapher::DrawLine() {
    std::vector<eng::Vec2> segments = Segments();
    if (!segments.empty()) eng::GL::DrawLinesScreen(segments, color);
}

void GlGrapher::OnPostRender(eng::Camera* /*camera*/) {
    // The lines are drawn anew on each call, so clearing actived in OnRecycle is enough to take
    // them off the screen.
    if (!actived) return;
    if (!mat) CreateMaterial();
    DrawLine();
}

void GlGrapher::OnRecycle() {
    actived = false;
    vectors.clear();
}

void GlGrapher::OnRelease() {
    eng::Node::Destroy(node());
}

eng::LineRenderer* LrGrapher::lineRender() const {
    return static_cast<eng::LineRenderer*>(lineRender_.get());
}

void LrGrapher::OnFirstUse() {
    vectors.clear();
    lineRender_ = Named(node()->AddComponent<eng::LineRenderer>(), "LineRenderer")->handle();
}

void LrGrapher::OnReuse() {
    if (auto* lr = lineRender()) lr->SetPositionCount(0);
    vectors.clear();
}

void LrGrapher::OnRecycle() {
    // The renderer keeps its own copy of the points, so clearing vectors alone would leave the old
    // line showing.
    if (auto* lr = lineRender()) lr->SetPositionCount(0);
    vectors.clear();
}

void LrGrapher::OnRelease() {
    eng::Node::Destroy(node());
}

void LrGrapher::DrawLine() {
    if (!mat) CreateMaterial();
    eng::LineRenderer* lr = lineRender();
    if (!lr) return;
    lr->sortingLayerID = node()->layer();
    lr->startColor = color;
    lr->endColor = endColor;
    lr->startWidth = startWidth;
    lr->endWidth = endWidth;
    // Count first, so that each index exists when SetPosition writes to it. Later changes to the
    // fields show only after another DrawLine.
    lr->SetPositionCount(static_cast<int>(vectors.size()));
    for (size_t i = 0; i < vectors.size(); ++i) lr->SetPosition(static_cast<int>(i), vectors[i]);
}

// ---------------------------------------------------------------- service

void GraphicSystem::SetPoolRegistry(PoolRegistry registry) {
    // A pool built before this call is not in the new registry, so with a get function set it
    // fails Usable and the next Add replaces it.
    S().registry = std::move(registry);
}

GlGrapher* GraphicSystem::Add(eng::Color color, GraphicMaterialPtr mat,
                              const std::vector<eng::Vec3>& points) {
    GlGrapher* g = Take<GlGrapher>(GlPool());
    if (!g) return nullptr;
    // A null material leaves the grapher the one it has, which may come from its previous use.
    if (mat) g->mat = std::move(mat);
    g->color = color;
    g->drawType = DrawType::LINE;
    g->vectors = points;
    g->actived = true;
    return g;
}

LrGrapher* GraphicSystem::Add(eng::Color color, eng::Color endColor, float startWidth, float endWidth,
                              GraphicMaterialPtr mat, const std::vector<eng::Vec3>& points) {
    LrGrapher* g = Take<LrGrapher>(LrPool());
    if (!g) return nullptr;
    if (mat) g->mat = std::move(mat);
    g->color = color;
    g->endColor = endColor;
    g->startWidth = startWidth;
    g->endWidth = endWidth;
    g->drawType = DrawType::LINE;
    g->vectors = points;
    g->actived = true;
    // A LineRenderer must be handed the points, whereas the GL grapher reads its fields at each
    // post-render.
    g->DrawLine();
    return g;
}

void GraphicSystem::Remove(GlGrapher* grapher) {
    if (grapher && S().glPool) S().glPool->Put(static_cast<IReuseObject*>(grapher));
}

void GraphicSystem::Remove(LrGrapher* grapher) {
    if (grapher && S().lrPool) S().lrPool->Put(static_cast<IReuseObject*>(grapher));
}

void GraphicSystem::Clear() {
    // Uses the stored pools instead of LrPool() and GlPool(), which could build graphers merely to
    // clear them.
    PutBackAll(S().lrPool);
    PutBackAll(S().glPool);
}

std::shared_ptr<CCPool> GraphicSystem::glGrapherPool() {
    GraphicState& s = S();
    // Gives null instead of a stale pool and builds none; only Add does that.
    return Usable(s.glPool, GlPoolName, s.glNode) ? s.glPool : nullptr;
}

std::shared_ptr<CCPool> GraphicSystem::lrGrapherPool() {
    GraphicState& s = S();
    return Usable(s.lrPool, LrPoolName, s.lrNode) ? s.lrPool : nullptr;
}
