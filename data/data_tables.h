#pragma once
// The game's data tables: "sceneInfo" (level records), "goldInfo", "coinInfo", "itemInfo" and
// "signInInfo" (shop offers, item prices, sign-in rewards). Each is one JSON object whose members
// are records:
//
//   const CCMap* gold = DataTable("goldInfo");
//   CCMap offer = gold->QueryMap("gold1");      // {"reward": 60, "price": 0.99}
//   int reward = offer.GetInt("reward");
//
// By default a table is loaded from the resource "Data/<name>" on first use and cached for the
// life of the process. The asset library, which preloads the same files at start-up, replaces
// the source with SetDataTableSource so that everyone reads its copies.
#include <functional>
#include <string>

#include "framework/cc_map.h"

/// The table `name`, or null when there is none (missing or unreadable file, logged once).
/// The map belongs to the table source and stays valid for the life of the process.
const CCMap* DataTable(const std::string& name);

/// Where DataTable finds its tables. An empty function restores the default loader.
using DataTableSource = std::function<const CCMap*(const std::string& name)>;
void SetDataTableSource(DataTableSource source);

/// The record `member` of table `table` ("level12" of "sceneInfo"); an empty map when either is
/// missing. A member that is not a JSON object throws CCMapTypeError.
CCMap DataRecord(const std::string& table, const std::string& member);
