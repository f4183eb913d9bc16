/*
 * Maps text keys to ordered handler lists and runs those lists synchronously on the caller's
 * stack. All functions share the one BusState reached through Bus. Add creates a key on demand and
 * Remove drops it with its last handler, while the lookups use find so that asking about a key
 * does not create it. Persistent marks live in a separate list that only Clear consults.
 */
#include "framework/msg_system.h"

#include <algorithm>
#include <map>

#include "engine/core/engine.h"
#include "framework/cc_log.h"

namespace {

// The bus stores one handler type; the type name is kept with each list so that a table mixing
// types would be reported rather than misused.
constexpr const char* kHandlerType = "Callback";

struct HandlerList {
    std::string type = kHandlerType;
    std::vector<Callback> handlers;
};

struct BusState {
    std::map<std::string, HandlerList> eventTable;
    std::vector<std::string> persistentMessages;
    BusState() { CCLog::I("MsgSystem Awake"); }
};

BusState& Bus() {
    return eng::RunState<BusState>();
}

std::string Quoted(const std::string& key) {
    return "\"" + key + "\"";
}

}  // namespace

void MsgSystem::Init() {
    // Touching the bus here brings its set-up and log line forward, if nothing has used it yet.
    Bus();
}

void MsgSystem::Add(const std::string& eventType, const Callback& handler) {
    auto& table = Bus().eventTable;
    // The index operator creates an empty list for a new key, which the push below then fills.
    HandlerList& list = table[eventType];
    if (list.type != kHandlerType) {
        CCLog::E("Attempting to add listener with inconsistent signature for event type " + eventType +
                 ". Current listeners have type " + list.type + " and listener being added has type " +
                 kHandlerType);
    }
    list.handlers.push_back(handler);
}

void MsgSystem::Remove(const std::string& eventType, const Callback& handler) {
    auto& table = Bus().eventTable;
    auto it = table.find(eventType);
    if (it == table.end()) {
        CCLog::E("Attempting to remove listener for type " + Quoted(eventType) +
                 " but MsgSystem doesn't know about this event type.");
        return;
    }
    HandlerList& list = it->second;
    if (list.handlers.empty()) {
        CCLog::E("Attempting to remove listener with for event type " + Quoted(eventType) +
                 " but current listener is null.");
        table.erase(it);
        return;
    }
    if (list.type != kHandlerType) {
        CCLog::E("Attempting to remove listener with inconsistent signature for event type " + eventType +
                 ". Current listeners have type " + list.type + " and listener being removed has type " +
                 kHandlerType);
        return;
    }
    auto& hs = list.handlers;
    auto last = std::find(hs.rbegin(), hs.rend(), handler);
    // A reverse iterator's base lies one element further on, so it is advanced once before
    // converting. With handlers A, B, A, removing A erases index 2 and leaves A, B. When no
    // handler is equal, the list stays as it is and nothing is logged.
    if (last != hs.rend()) hs.erase(std::next(last).base());
    // This destroys the list that hs refers to, so nothing may use hs afterwards.
    if (hs.empty()) table.erase(it);
}

void MsgSystem::Dispatch(const std::string& eventType, const Args& arg) {
    auto& table = Bus().eventTable;
    auto it = table.find(eventType);
    if (it == table.end()) return;
    if (it->second.type != kHandlerType) {
        CCLog::E("Dispatching message " + Quoted(eventType) +
                 " but listeners have a different signature than the broadcaster.");
        return;
    }
    // Handlers may change the table (and this very list) while they run.
    const std::vector<Callback> snapshot = it->second.handlers;
    // A handler that dispatches another message has that message run to its end before the next
    // handler here is called.
    for (const Callback& h : snapshot) h(arg);
}

void MsgSystem::MarkAsPersistent(const std::string& eventType) {
    // Only the name is stored, so a key can be marked before it has handlers, and the mark
    // outlasts both Remove and Clear. Marking twice is harmless because Clear only asks whether
    // the name is present.
    Bus().persistentMessages.push_back(eventType);
}

void MsgSystem::Clear() {
    auto& bus = Bus();
    for (auto it = bus.eventTable.begin(); it != bus.eventTable.end();) {
        bool keep = std::find(bus.persistentMessages.begin(), bus.persistentMessages.end(), it->first) !=
                    bus.persistentMessages.end();
        // Erasing from a map invalidates only the erased iterator, and erase returns the one after
        // it, so the walk goes on without skipping a key. With A, B and C in the table and B
        // marked, only B remains.
        it = keep ? std::next(it) : bus.eventTable.erase(it);
    }
}

void MsgSystem::PrintEventTable() {
    auto& bus = Bus();
    CCLog::I("\t\t\t=== MESSENGER PrintEventTable ===");
    // The map is ordered, so keys are printed sorted by text, not in the order they were added.
    for (const auto& [key, list] : bus.eventTable) CCLog::I("\t\t\t" + key + "\t\t" + list.type);
    CCLog::I("\n");
}

size_t MsgSystem::ListenerCount(const std::string& eventType) {
    auto& table = Bus().eventTable;
    auto it = table.find(eventType);
    return it == table.end() ? 0 : it->second.handlers.size();
}

bool MsgSystem::HasKey(const std::string& eventType) {
    return Bus().eventTable.count(eventType) > 0;
}
