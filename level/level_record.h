#pragma once
// The level record ("level" + N in "sceneInfo") read into the fields a level runs on, each checked
// for presence, type and range:
//
//   score 1 .. 100000000, step 1 .. 999, minBallPower 1 .. 11, maxBallPower minBallPower + 1 .. 12
//   (balls are 2^power for minBallPower <= power < maxBallPower: 2 up to 2048), detail (a text),
//   reward 0 .. 1000000, task2 / task3 / task4 0 .. 999.
//
//   CCMap info = ReadLevelRecord(sceneInfo.QueryMap("level12"));   // throws CCMapTypeError
#include "framework/cc_map.h"

/// The checked fields, in the order above. Throws CCMapTypeError naming the first field that is
/// missing, of another type or out of range ("\"minBallPower\" is 40, outside 1 .. 11").
CCMap ReadLevelRecord(const CCMap& record);
