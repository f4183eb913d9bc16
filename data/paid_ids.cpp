/*
 * Reduces ids to fixed-size digests and holds them twice: a set answers membership, a vector keeps
 * the order of first insertion for the saved text. Reading and adding share one insertion step,
 * which keeps the two in line.
 */
#include "data/paid_ids.h"

#include <cstdint>

#include "engine/core/json.h"

namespace {

constexpr std::string_view kPrefix = "d:";

bool IsDigest(std::string_view s) {
    if (s.size() != kPrefix.size() + 32 || !s.starts_with(kPrefix)) return false;
    for (char c : s.substr(kPrefix.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

std::string PaidIds::Digest(std::string_view id) {
    // FNV-1a, 128 bits: offset basis and prime of the published parameters.
    using u128 = unsigned __int128;
    u128 h = (u128(0x6c62272e07bb0142ULL) << 64) | 0x62b821756295c58dULL;
    const u128 prime = (u128(1) << 88) | 0x13b;
    // Bytes are taken as unsigned, since a negative char would sign-extend and flip the upper bits
    // of the hash too.
    for (unsigned char c : id) {
        h ^= c;
        h *= prime;
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string out(kPrefix);
    // Shifts 124, 120 ... 0 give 32 digits with leading zeros kept, the length IsDigest requires.
    for (int shift = 124; shift >= 0; shift -= 4) out += hex[int(h >> shift) & 15];
    return out;
}

PaidIds::PaidIds(std::string_view recordText) {
    if (recordText.empty()) return;
    const eng::Json list = eng::ParseJson(recordText, false);
    if (!list.is_array()) return;
    for (const auto& v : list) {
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            // A stored digest goes in unchanged; hashing it again would make Contains miss its id.
            AddDigest(IsDigest(s) ? s : Digest(s));
        } else if (v.is_object() && v.contains("id") && v["id"].is_string()) {
            AddDigest(Digest(v["id"].get<std::string>()));
        }
    }
}

void PaidIds::AddDigest(std::string digest) {
    // A duplicate changes neither container, so the first position stands.
    if (known_.insert(digest).second) order_.push_back(std::move(digest));
}

bool PaidIds::Contains(std::string_view id) const {
    return known_.count(Digest(id)) > 0;
}

void PaidIds::Add(std::string_view id) {
    AddDigest(Digest(id));
}

std::string PaidIds::Text() const {
    eng::Json list = eng::Json::array();
    for (const auto& d : order_) list.push_back(d);
    return list.dump();
}
