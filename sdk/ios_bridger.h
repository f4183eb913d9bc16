#pragma once
// IosBridger: the SDK bridge on iOS. It has no native calls yet and behaves as the base bridge
// (every request answered at once); SdkBridger::Init does not install it.
#include "sdk/sdk_bridger.h"

class IosBridger : public SdkBridger {};
