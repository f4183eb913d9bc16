#pragma once
// The shapes of the two saved records, checked when a record is loaded so that no later read of
// it can fail on a value of the wrong type.
//
// The player record: "id" (a whole number) and "name" (a text) from the default record; the
// currencies, items and scores ("coin", "gold", "score", "bomb", "wind", "scoreUp",
// "level" + N + "score", "hp", "mp", "ph") are whole numbers in 0 .. INT32_MAX; "hasPlayedLevel"
// is a level, 0 .. CCConfig::LimitLevel; the clock values ("interInternalTime",
// "refreshDateOfSign", "lastHealTime", "lastSignIn") are 64-bit Unix seconds in 0 ..
// MaxRecordStamp (a negative 32-bit one, as an older version wrapped it after 2038, reads as the
// moment it meant); the sign-in days "signDate0" ... "signDate6" are 0 or 1; "creditedPurchases"
// is the JSON text of a list (or empty). A whole number out of its range is kept as the nearest
// end; null, another type or a number with a fraction resets the key to its default. Keys the
// game does not know are kept as they are.
//
//   std::vector<RecordFault> faults = RepairUserRecord(record);  // faulty values now defaults
#include <cstdint>
#include <string>
#include <vector>

#include "framework/cc_map.h"

/// The latest clock value a record holds: 9999-12-31 23:59:59 UTC.
inline constexpr int64_t MaxRecordStamp = 253402300799;

/// One value that did not fit its key, and was replaced by the key's default.
struct RecordFault {
    std::string key;
    std::string fault;  ///< e.g. "holds a text, not a whole number"
};

/// Replaces each value of the player record that has the wrong type by its default, and each
/// whole number out of range by the nearest end (for that key only), and says what was replaced.
std::vector<RecordFault> RepairUserRecord(CCMap& record);
/// The same for the scene record ("id", "name").
std::vector<RecordFault> RepairSceneRecord(CCMap& record);
/// `"coin" holds a text, not a whole number; "gold" ...` for one log line.
std::string DescribeFaults(const std::vector<RecordFault>& faults);
