/*
 * Measures bracket nesting in one pass over the text without recursing, so even extremely deep
 * input costs no stack.
 */
#include "engine/core/json.h"

namespace eng {

int JsonDepth(std::string_view text, int stopAt) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                // With stopAt 2, "[[[" returns 2 at the second bracket and the rest goes unread.
                if (++depth > deepest && (deepest = depth) >= stopAt) return deepest;
                break;
            case ']':
            case '}':
                // Stray closers stop at zero, so "]][" still counts 1.
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return deepest;
}

}  // namespace eng
