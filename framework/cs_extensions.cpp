/*
 * Builds the text of one JSON object from a table of pairs in a single pass, keeping the table's
 * order and any duplicate keys.
 */
#include "framework/cs_extensions.h"

#include <algorithm>

#include "engine/core/log.h"
#include "framework/callback.h"

std::string CSExtensions::ToJsonData(const JsonDataTable& hashTable) {
    if (hashTable.empty()) return "{}";
    std::string out = "{";
    for (const auto& [key, value] : hashTable) {
        out += '"';
        out += key;
        out += "\":\"";
        std::optional<std::string> text;
        // The pointer form of any_cast gives null for another type instead of throwing, so
        // ordinary values fall through to AnyToText.
        if (std::any_cast<DbNull>(&value)) {
            text = std::string();
        } else {
            text = AnyToText(value);
        }
        if (!text) {
            eng::Log::Write(eng::LogLevel::Error,
                            "ToJsonData: the value of \"" + key + "\" has no text form");
            return "";
        }
        if (text->empty()) {
            out += ' ';
        } else {
            out += *text;
            std::replace(out.begin(), out.end(), '\\', '/');
        }
        out += "\",";
    }
    // Every pair ends in a comma, so the last one has to go before the closing brace.
    out.pop_back();
    out += '}';
    return out;
}
