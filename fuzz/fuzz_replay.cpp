// An arbitrary replay file, and the same bytes as a link's text: DecodeReplay either refuses it
// with a reason or gives a replay within its bounds that encodes and decodes to itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/cc_config.h"
#include "level/replay.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_replay: %s\n", what);
    std::abort();
}

void Check(const Replay& r) {
    if (r.rules != kRulesVersion) Fail("a replay of other rules was accepted");
    if (r.level < 1 || r.level > CCConfig::LimitLevel || r.phase < 0 || r.phase > 5)
        Fail("a field out of range");
    int64_t frame = 0;
    for (const ReplayEvent& e : r.events) {
        if (e.frame < frame) Fail("events out of order");
        frame = e.frame;
    }
    Replay again;
    std::string error;
    if (!DecodeReplay(EncodeReplay(r), again, error) || !(again == r))
        Fail("an accepted replay does not round-trip");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Replay r;
    std::string error;
    if (DecodeReplay(bytes, r, error))
        Check(r);
    else if (error.empty())
        Fail("a refusal without a reason");
    Replay fromLink;
    error.clear();
    if (ReplayFromLinkText(bytes, fromLink, error))
        Check(fromLink);
    else if (error.empty())
        Fail("a refused link without a reason");
    return 0;
}
