/*
 * Init picks the first-use or reuse hook by the used flag, which is set only after OnFirstUse
 * returns.
 */
#include "framework/cc_object.h"

#include "engine/core/node.h"

void CCObject::Init() {
    if (HasUsed()) {
        OnReuse();
    } else {
        OnFirstUse();
        SetHasUsed(true);
    }
}

void CCSceneObject::SetNode(eng::Node* node) {
    node_ = node ? node->handle() : eng::Handle<eng::Node>();
}
