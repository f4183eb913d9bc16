/*
 * Turns a replay into bytes or link text and reads both back. The bytes are a four-byte mark, a
 * format byte, a packing byte and a body of varints that ends in a checksum. Writing runs through
 * Encode and Body; reading runs from the link through its text to DecodeReplay and ParseBody.
 * Nothing in the body names its fields, so Body and ParseBody must handle the same fields in the
 * same order for each format.
 */
#include "level/replay.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "framework/cc_config.h"

#ifdef FIZZ_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

constexpr char kMark[4] = {'F', 'Z', 'R', 'P'};
// 3 added the stock changes (a wider kind), 2 the item stock and the item presses; 1 and 2 still
// read.
constexpr uint8_t kFormat = 3, kOldestFormat = 1;
// Written as the sixth byte of a replay, so changing either value would make replays already saved
// unreadable.
constexpr uint8_t kStored = 0, kDeflated = 1;
constexpr int64_t kMaxFrame = 100000000;            // the longest run the command line allows
constexpr int64_t kMaxGrid = int64_t(1024) * 1000;  // a kilometre of board either way
constexpr uint64_t kMaxScore = 1000000000, kMaxSteps = 100000, kMaxStock = 1000000;

// The reflected CRC-32, with its table built on the first call. It needs no zlib, so builds
// without that library can still check a replay.
uint32_t Crc32(const std::string& data) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    // The bytes are taken as unsigned: a negative char would sign-extend and spoil the running
    // value.
    for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Seven bits to a byte, lowest first, with the high bit set while more follow. 300 becomes AC 02
// in hex; zero still takes one byte.
void PutVar(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(char(uint8_t(v) | 0x80));
        v >>= 7;
    }
    out.push_back(char(uint8_t(v)));
}
// Interleaves the signs so that small steps either way stay short as varints: 0, -1, 1, -2 become
// 0, 1, 2, 3. A plain cast of -1 would take ten bytes.
uint64_t Zig(int64_t v) {
    return (uint64_t(v) << 1) ^ uint64_t(v >> 63);
}
// Undoes Zig: 5 gives 2 with all its bits flipped, which is -3.
int64_t Unzig(uint64_t v) {
    return int64_t(v >> 1) ^ -int64_t(v & 1);
}

// Reads varints in sequence. A failed read returns 0 and clears `ok`, which stays cleared, so a
// caller may read several fields and test once. It refers to the string without owning it, so the
// string must outlive the reader.
struct Reader {
    const std::string& s;
    size_t at = 0;
    bool ok = true;
    uint64_t Var() {
        uint64_t v = 0;
        // Ten bytes at most, enough for 64 bits. Running out of input, or a tenth byte that still
        // asks for more, ends in the failure below.
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= s.size()) break;
            const uint8_t b = uint8_t(s[at++]);
            v |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        ok = false;
        return 0;
    }
};

// Writes the fields, the events and then the checksum. Frames and positions are stored as
// differences from the event before, which keeps the numbers small.
std::string Body(const Replay& r, uint8_t format) {
    const int kindBits = format >= 3 ? 3 : 2;
    std::string b;
    PutVar(b, r.rules);
    PutVar(b, uint64_t(r.level));
    PutVar(b, r.seed);
    PutVar(b, uint64_t(r.phase));
    PutVar(b, uint64_t(r.end));
    PutVar(b, uint64_t(r.score));
    PutVar(b, uint64_t(r.steps));
    PutVar(b, uint64_t(r.frames));
    // Bit 0 is the continue offer, bit 1 says that the stock counts follow.
    PutVar(b, (r.continueOffered ? 1u : 0u) | (r.stock ? 2u : 0u));
    if (r.stock)
        for (int n : *r.stock) PutVar(b, uint64_t(n));
    PutVar(b, r.events.size());
    int64_t frame = 0, x = 0, y = 0;
    for (const ReplayEvent& e : r.events) {
        // The frame gap sits above the kind's bits: a gap of 30 with kind 1 gives 241 with three
        // bits, 121 with two. Events must be in frame order, since a negative gap would wrap to a
        // huge number that ParseBody refuses.
        PutVar(b, (uint64_t(e.frame - frame) << kindBits) | uint64_t(e.kind));
        frame = e.frame;
        if (e.kind == ReplayEventKind::item || e.kind == ReplayEventKind::stock) PutVar(b, uint64_t(e.item));
        if (e.kind == ReplayEventKind::stock) PutVar(b, uint64_t(e.count));
        // Only presses and moves carry a position. The others leave x and y alone, so the next
        // difference still counts from the last position written.
        if (e.kind != ReplayEventKind::press && e.kind != ReplayEventKind::move) continue;
        PutVar(b, Zig(e.x - x));
        PutVar(b, Zig(e.y - y));
        x = e.x;
        y = e.y;
    }
    // Taken over the unpacked body and appended low byte first, so it checks the inflated result
    // as well.
    const uint32_t crc = Crc32(b);
    for (int i = 0; i < 4; ++i) b.push_back(char(uint8_t(crc >> (8 * i))));
    return b;
}

// Checks and reads an unpacked body. Values are tested while still 64-bit unsigned, before any
// narrowing, and `out` is assigned only at the end, so a refused replay leaves it unchanged.
bool ParseBody(const std::string& b, uint8_t format, Replay& out, std::string& error) {
    if (b.size() < 4) {
        error = "the replay is cut short";
        return false;
    }
    const std::string data = b.substr(0, b.size() - 4);
    uint32_t crc = 0;
    for (int i = 0; i < 4; ++i) crc |= uint32_t(uint8_t(b[b.size() - 4 + size_t(i)])) << (8 * i);
    if (crc != Crc32(data)) {
        error = "the replay is damaged (its checksum does not match)";
        return false;
    }
    Reader in{data};
    Replay r;
    const uint64_t rules = in.Var();
    // Tested after the checksum, so a damaged byte isn't reported as another rules version, and
    // before the other fields, whose meaning may depend on the rules.
    if (in.ok && rules != kRulesVersion) {
        error = "the replay was made under rules version " + std::to_string(rules) +
                "; this game plays version " + std::to_string(kRulesVersion);
        return false;
    }
    // Each initialiser finishes before the next begins, so these reads keep the order in which
    // Body wrote the fields.
    const uint64_t level = in.Var(), seed = in.Var(), phase = in.Var(), end = in.Var(), score = in.Var(),
                   steps = in.Var(), frames = in.Var(), flags = in.Var();
    const bool items = format >= 2;
    std::array<uint64_t, kReplayItems> stock{};
    if (flags & 2)
        for (uint64_t& n : stock) n = in.Var();
    const uint64_t count = in.Var();
    const bool stockInRange =
        std::all_of(stock.begin(), stock.end(), [](uint64_t n) { return n <= kMaxStock; });
    // An event takes at least one byte, so a count above the data's size cannot be true. Format 1
    // has no stock, hence its lower limit for the flags.
    if (!in.ok || level < 1 || level > uint64_t(CCConfig::LimitLevel) || seed > 0xFFFFFFFFu || phase > 5 ||
        end > 2 || score > kMaxScore || steps > kMaxSteps || frames > uint64_t(kMaxFrame) ||
        flags > (items ? 3u : 1u) || !stockInRange || count > data.size()) {
        error = "the replay is damaged (a field is out of range)";
        return false;
    }
    r.rules = uint32_t(rules);
    r.level = int(level);
    r.seed = uint32_t(seed);
    r.phase = int(phase);
    r.end = ReplayEnd(end);
    r.score = int(score);
    r.steps = int(steps);
    r.frames = int64_t(frames);
    r.continueOffered = (flags & 1) != 0;
    if (flags & 2) {
        r.stock.emplace();
        for (int i = 0; i < kReplayItems; ++i) (*r.stock)[size_t(i)] = int(stock[size_t(i)]);
    }
    // The kind's bits and the last kind of each format.
    const int kindBits = format >= 3 ? 3 : 2;
    const uint64_t lastKind = format >= 3 ? 4 : items ? 3 : 2;
    int64_t frame = 0, x = 0, y = 0;
    for (uint64_t i = 0; i < count && in.ok; ++i) {
        const uint64_t head = in.Var();
        ReplayEvent e;
        const uint64_t kind = head & ((uint64_t(1) << kindBits) - 1);
        // The gap is bounded before it is added, so the sum cannot overflow; the sum itself is
        // tested below.
        if (kind > lastKind || (head >> kindBits) > uint64_t(kMaxFrame)) {
            in.ok = false;
            break;
        }
        e.kind = ReplayEventKind(kind);
        frame += int64_t(head >> kindBits);
        if (frame > kMaxFrame) {
            in.ok = false;
            break;
        }
        e.frame = frame;
        if (e.kind == ReplayEventKind::item || e.kind == ReplayEventKind::stock) {
            const uint64_t item = in.Var();
            // The count is in the stream only for a stock event; reading it for an item press
            // would swallow the next event's head.
            const uint64_t gained = e.kind == ReplayEventKind::stock ? in.Var() : 0;
            if (item >= uint64_t(kReplayItems) || gained > kMaxStock ||
                (e.kind == ReplayEventKind::stock && gained == 0)) {
                in.ok = false;
                break;
            }
            e.item = int(item);
            e.count = int(gained);
        } else if (e.kind != ReplayEventKind::release) {
            const uint64_t dx = in.Var(), dy = in.Var();
            // The longest step, from one edge of the grid to the other, is 2 * kMaxGrid, and Zig
            // doubles it, hence the 4. The position reached is then tested too.
            if (dx > uint64_t(4 * kMaxGrid) || dy > uint64_t(4 * kMaxGrid)) {
                in.ok = false;
                break;
            }
            x += Unzig(dx);
            y += Unzig(dy);
            if (x < -kMaxGrid || x > kMaxGrid || y < -kMaxGrid || y > kMaxGrid) {
                in.ok = false;
                break;
            }
        }
        // An event without a position of its own gets that of the last press or move, or 0, 0
        // before the first.
        e.x = int32_t(x);
        e.y = int32_t(y);
        r.events.push_back(e);
    }
    // Gaps are never negative, so the last event is the latest and testing it covers them all.
    if (in.ok && !r.events.empty() && r.events.back().frame > r.frames) in.ok = false;  // input past the end
    // Bytes left over after the last event are refused as well.
    if (!in.ok || in.at != data.size()) {
        error = "the replay is damaged (its events do not read)";
        return false;
    }
    out = std::move(r);
    return true;
}

// A character's index is its six-bit value, so the order is part of the link format. The last two
// characters need no escaping in a link.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

}  // namespace

const char* ReplayEndName(ReplayEnd end) {
    switch (end) {
        case ReplayEnd::success:
            return "LevelSuccess";
        case ReplayEnd::defeat:
            return "LevelDefeat";
        case ReplayEnd::none:
            break;
    }
    return "none";
}

namespace {
std::string Encode(const Replay& replay, bool deflate) {
    // A replay is written in the oldest format that holds it, so that older builds still open it.
    const auto has = [&](ReplayEventKind kind) {
        return std::any_of(replay.events.begin(), replay.events.end(),
                           [kind](const ReplayEvent& e) { return e.kind == kind; });
    };
    // A stock event needs format 3 for its wider kind; a starting stock or an item press needs 2;
    // plain gestures alone go out as 1.
    const uint8_t format = has(ReplayEventKind::stock)                  ? kFormat
                           : replay.stock || has(ReplayEventKind::item) ? uint8_t(2)
                                                                        : kOldestFormat;
    const std::string body = Body(replay, format);
    // The mark has no terminating zero, so its length must be given.
    std::string out(kMark, 4);
    out.push_back(char(format));
#ifdef FIZZ_HAVE_ZLIB
    if (!deflate) {
        out.push_back(char(kStored));
        return out + body;
    }
    // Holds the buffer's room going in and the packed length coming out, hence the resize
    // afterwards.
    uLongf size = compressBound(uLong(body.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(body.data()),
                  uLong(body.size()), 9) == Z_OK) {
        packed.resize(size);
        out.push_back(char(kDeflated));
        // The unpacked size goes first because the reader must make room before it unpacks. If
        // compression fails, the body goes out stored instead.
        PutVar(out, body.size());
        return out + packed;
    }
#else
    (void)deflate;
#endif
    out.push_back(char(kStored));
    return out + body;
}
}  // namespace

std::string EncodeReplay(const Replay& replay) {
    return Encode(replay, true);
}

// Checks the header, unpacks the body if need be and hands it to ParseBody. On false, `error`
// holds a message that can be shown to the player.
bool DecodeReplay(const std::string& bytes, Replay& out, std::string& error) {
    if (bytes.size() > kMaxReplayBytes) {
        error = "the replay is too large (over " + std::to_string(kMaxReplayBytes) + " bytes)";
        return false;
    }
    // Six bytes cover the mark, the format and the packing, so both bytes read below exist.
    if (bytes.size() < 6 || std::memcmp(bytes.data(), kMark, 4) != 0) {
        error = "this is not a replay of this game";
        return false;
    }
    const uint8_t format = uint8_t(bytes[4]);
    if (format < kOldestFormat || format > kFormat) {
        error = "the replay is in an unknown format (" + std::to_string(format) + ")";
        return false;
    }
    const uint8_t packing = uint8_t(bytes[5]);
    if (packing == kStored) return ParseBody(bytes.substr(6), format, out, error);
    if (packing != kDeflated) {
        error = "the replay is damaged (unknown packing)";
        return false;
    }
#ifdef FIZZ_HAVE_ZLIB
    Reader head{bytes, 6};
    const uint64_t size = head.Var();
    // The size is the input's own claim, so it is bounded before the buffer is allocated: a few
    // bytes cannot ask for endless memory.
    if (!head.ok || size > kMaxReplayBody) {
        error = "the replay is damaged (its size is out of range)";
        return false;
    }
    std::string body(size_t(size), '\0');
    uLongf got = uLongf(size);
    if (uncompress(reinterpret_cast<Bytef*>(body.data()), &got,
                   reinterpret_cast<const Bytef*>(bytes.data() + head.at),
                   uLong(bytes.size() - head.at)) != Z_OK ||
        got != size) {
        error = "the replay is damaged (it does not unpack)";
        return false;
    }
    return ParseBody(body, format, out, error);
#else
    error = "this build cannot unpack deflated replays";
    return false;
#endif
}

std::string ReplayToLinkText(const Replay& replay) {
    // Stored, not deflated: the gestures are varints already (deflating a won level saves a few
    // per cent), and a link made anywhere then opens in every build, the browser's too.
    const std::string bytes = Encode(replay, false);
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        // Old bits drift off the top of `acc`; only the lowest `bits` of them still count.
        acc = (acc << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.push_back(kAlphabet[(acc >> bits) & 63]);
        }
    }
    // The leftover bits are moved up to fill a last character, with no padding sign. Seven bytes
    // are 56 bits: nine characters and 2 bits over, which make the tenth.
    if (bits > 0) out.push_back(kAlphabet[(acc << (6 - bits)) & 63]);
    return out;
}

// The reverse of the text above: ten characters give 60 bits, so seven bytes, and the 4 bits left
// are dropped. The length is limited first, allowing for a partial last group.
bool ReplayFromLinkText(const std::string& text, Replay& out, std::string& error) {
    if (text.size() > kMaxReplayBytes / 3 * 4 + 4) {
        error = "the replay is too large";
        return false;
    }
    std::string bytes;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        const char* at = std::strchr(kAlphabet, c);
        // strchr also finds the terminating zero, so a zero character has to be ruled out
        // separately.
        if (!c || !at) {
            error = "the replay link is damaged (a character out of place)";
            return false;
        }
        acc = (acc << 6) | uint32_t(at - kAlphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(char(uint8_t(acc >> bits)));
        }
    }
    return DecodeReplay(bytes, out, error);
}

// Takes a whole link or the bare text: what follows the first mark is used, or everything when
// there is no mark.
bool ReplayFromLink(const std::string& link, Replay& out, std::string& error) {
    std::string_view text = link;
    if (const size_t at = text.find(kReplayLinkMark); at != std::string_view::npos)
        text.remove_prefix(at + std::strlen(kReplayLinkMark));
    // Blanks are dropped at the ends only; one in the middle is refused later as a character out
    // of place.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // Measured after the trimming, so the part of the link before the mark doesn't count towards
    // the limit.
    if (text.size() > kMaxReplayLinkChars) {
        error = "the replay link is too long";
        return false;
    }
    if (text.empty()) {
        error = "the replay link is empty";
        return false;
    }
    return ReplayFromLinkText(std::string(text), out, error);
}
