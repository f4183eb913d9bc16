#pragma once
// Small queries the game-level test fixtures share: open screens, nodes of screens, and edits of
// the preloaded level records.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/json.h"
#include "engine/core/node.h"
#include "framework/cc_map.h"
#include "presentation/asset_lib.h"
#include "presentation/cc_gui.h"
#include "presentation/gui_system.h"

namespace testsupport {

inline bool ScreenIsOpen(const std::string& name) {
    const auto& open = GuiSystem::activeUi();
    return std::find(open.begin(), open.end(), name) != open.end();
}

/// A node of a screen by path (fails the test when missing).
inline eng::Node* ScreenNode(const std::string& screen, const std::string& path) {
    CCGui* ui = GuiSystem::FindUiByName(screen);
    eng::Node* n = ui && ui->node() ? ui->node()->Find(path) : nullptr;
    EXPECT_NE(n, nullptr) << screen << "/" << path;
    return n;
}

/// Replaces fields of level n's record in the preloaded "sceneInfo" (before the level starts).
inline void OverrideLevelRecord(int n, const eng::OrderedJson& fields) {
    CCMap& info = AssetLib::dataSources()["sceneInfo"];
    const std::string key = "level" + std::to_string(n);
    eng::OrderedJson record = info.Has(key) ? info.Query<eng::OrderedJson>(key) : eng::OrderedJson::object();
    for (auto& [k, v] : fields.items()) record[k] = v;
    info.Set(key, record);
}

}  // namespace testsupport
