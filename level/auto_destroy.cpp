#include "level/auto_destroy.h"

#include "engine/core/node.h"

void AutoDestroy::Start() {
    if (delayTime <= 0) return;
    // An invocation dies with its component, so a node destroyed first cancels it.
    Invoke(
        [this] {
            if (node()) eng::Node::Destroy(node());
        },
        delayTime);
}

void AutoDestroy::Load(const eng::Json& props) {
    if (auto it = props.find("delayTime"); it != props.end() && it->is_number()) delayTime = it->get<float>();
}

void AutoDestroy::Save(eng::Json& props) const {
    props["delayTime"] = delayTime;
}
