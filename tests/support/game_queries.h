#pragma once
// Small queries the game-level test fixtures share: open screens, nodes of screens, and edits of
// the preloaded level records.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/core/node.h"
#include "engine/ui/text.h"
#include "framework/cc_map.h"
#include "presentation/asset_lib.h"
#include "presentation/cc_gui.h"
#include "presentation/gui_system.h"
#include "sdk/sdk_bridger.h"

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

/// The texts of the tips on display.
inline std::vector<std::string> TipsShown() {
    std::vector<std::string> out;
    eng::Node* tips = GuiSystem::TipHelper();
    for (size_t i = 0; tips && i < tips->childCount(); ++i) {
        eng::Node* tip = tips->GetChild(i);
        eng::Node* textNode = tip->activeSelf() ? tip->Find("Text") : nullptr;
        auto* text = textNode ? textNode->GetComponent<eng::Text>() : nullptr;
        if (tip->activeSelf()) out.push_back(text ? text->text() : "<no text>");
    }
    return out;
}
inline bool Tipped(const std::string& text) {
    auto tips = TipsShown();
    return std::find(tips.begin(), tips.end(), text) != tips.end();
}

/// The platform's answer to a rewarded video, as the Java side sends it.
inline void VideoAnswer(const std::string& tag, bool success) {
    SdkBridger::GetInstance()->OnMessage(
        "ShowVideoCB", R"({"tag":")" + tag + R"(","isSuccess":")" + (success ? "true" : "false") + R"("})");
}

}  // namespace testsupport
