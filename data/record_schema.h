#pragma once
// The shapes of the two saved records, checked when a record is loaded so that no later read of
// it can fail on a value of the wrong type.
//
// The player record: "id" (a whole number) and "name" (a text) from the default record; the
// currencies, items and scores ("coin", "gold", "score", "bomb", "wind", "scoreUp",
// "hasPlayedLevel", "level" + N + "score", "hp", "mp", "ph") and the time stamps
// ("interInternalTime", "refreshDateOfSign", "lastHealTime") are whole numbers in 0 ..
// INT32_MAX; the sign-in days "signDate0" ... "signDate6" are 0 or 1; "creditedPurchases" is the
// JSON text of a list (or empty). Keys the game does not know are kept as they are.
//
//   std::vector<RecordFault> faults = RepairUserRecord(record);  // faulty values now defaults
#include <string>
#include <vector>

#include "framework/cc_map.h"

/// One value that did not fit its key, and was replaced by the key's default.
struct RecordFault {
    std::string key;
    std::string fault;  ///< e.g. "holds a text, not a whole number"
};

/// Replaces each value of the player record that has the wrong type or is out of range by its
/// default (for that key only) and says what was replaced.
std::vector<RecordFault> RepairUserRecord(CCMap& record);
/// The same for the scene record ("id", "name").
std::vector<RecordFault> RepairSceneRecord(CCMap& record);
/// `"coin" holds a text, not a whole number; "gold" ...` for one log line.
std::string DescribeFaults(const std::vector<RecordFault>& faults);
