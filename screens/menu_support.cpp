/*
 * Gives the menu screens null-tolerant access to the SDK bridge, node components and data records,
 * along with number parsing and formatting. The helpers build on each other: the reports and the
 * interstitial go through one bridge lookup that logs its absence, and the text helpers go through
 * one component lookup. They keep no state of their own; the interstitial's pacing lives in the
 * user's stamps.
 */
#include "screens/menu_support.h"

#include <charconv>
#include <cmath>
#include <variant>

#include "data/cc_user.h"
#include "data/data_tables.h"
#include "engine/core/charconv.h"
#include "engine/core/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/cc_log.h"
#include "framework/cs_extensions.h"
#include "framework/unix_utility.h"
#include "sdk/sdk_bridger.h"

namespace menu {

SdkBridger* Bridge() {
    SdkBridger* bridge = SdkBridger::GetInstance();
    if (!bridge) CCLog::E("menu: no SDK bridge installed");
    return bridge;
}

void ReportGui(CCConfig::EventName name, const std::string& screen) {
    if (SdkBridger* bridge = Bridge()) bridge->PostDesignEvent(CCConfig::EventType::GUI, name, screen);
}

void ReportExchange(const std::string& itemKey) {
    if (SdkBridger* bridge = Bridge())
        bridge->PostDesignEvent(CCConfig::EventType::EXCHANGE, CCConfig::EventName::EXCHANGE_ITEM, itemKey);
}

bool ShowPacedInter(CCUser& user) {
    const int64_t now = UnixUtility::GetCurrentStamp();
    // The comparison is strict, so a call exactly InterInternalTime seconds after the last stamp
    // is still refused. A refused call leaves the stamp alone and so does not lengthen the wait.
    if (now - user.GetStamp("interInternalTime") <= CCConfig::InterInternalTime) return false;
    if (SdkBridger* bridge = Bridge()) bridge->ShowInter(CCConfig::InterTag::SIGNIN_TO_MAIN);
    user.SetStamp("interInternalTime", now);
    return true;
}

eng::Text* TextOf(eng::Node* node) {
    return node ? node->GetComponent<eng::Text>() : nullptr;
}

eng::Text* TextAt(eng::Node* root, std::string_view path) {
    return root ? TextOf(root->Find(path)) : nullptr;
}

void SetText(eng::Node* node, const std::string& text) {
    if (eng::Text* t = TextOf(node)) {
        t->SetText(text);
        return;
    }
    // Reached both for a missing node and for a node without a Text; the null check keeps the log
    // line itself from failing.
    CCLog::E("menu: no text on " + (node ? node->Path() : std::string("(missing node)")));
}

eng::Image* ImageOf(eng::Node* node) {
    return node ? node->GetComponent<eng::Image>() : nullptr;
}

void SetActive(eng::Node* node, bool active) {
    if (node) node->SetActive(active);
}

// Accepts only a whole number once the outer spaces are gone: " 12 " gives 12 and "-3" gives -3,
// while "12a", "+5", an empty label or a value too large for int gives the fallback.
int ParseInt(std::string_view text, int fallback) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return fallback;
    return value;
}

std::string PriceText(double price) {
    char buf[32];
    // The narrowing to float matters: 0.99 stored as a float and widened to double is about
    // 0.9900000095, and only as a float does its shortest text become "0.99" again.
    auto [ptr, ec] = eng::ToChars(buf, buf + sizeof buf, static_cast<float>(price));
    if (ec != std::errc()) return "0";
    return std::string(buf, ptr);
}

int EarnedStars(const CCUser& user, int level) {
    const std::string member = "level" + std::to_string(level);
    const int best = user.GetInfo(member + "score");
    if (best <= 0) return 0;  // never won, even if the record lacks a target
    const int target = DataRecord("sceneInfo", member).GetInt("score");
    int stars = 0;
    // Reaching a share exactly counts: with a target of 1000, a share of 0.5 is met by a best
    // score of 500 but not by 499.
    for (float share : CCConfig::TargetPercents) stars += share * static_cast<float>(target) <= best ? 1 : 0;
    return stars;
}

double RecordNumber(const std::string& table, const std::string& member, const std::string& field) {
    // Keep the record in a local: the value pointer found below points into it and is read until
    // the end of the method.
    CCMap record = DataRecord(table, member);
    const CCMap::Value* v = record.Find(field);
    if (!v) {
        CCLog::E("menu: " + table + "." + member + " has no " + field);
        return 0;
    }
    return std::visit(
        [](const auto& x) -> double {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t> ||
                          std::is_same_v<T, float> || std::is_same_v<T, double>)
                return static_cast<double>(x);
            else
                return 0;
        },
        *v);
}

}  // namespace menu
