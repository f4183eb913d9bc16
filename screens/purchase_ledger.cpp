#include "screens/purchase_ledger.h"

#include <algorithm>
#include <vector>

#include "data/data_system.h"
#include "data/data_tables.h"
#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "framework/cc_config.h"
#include "framework/cc_log.h"
#include "framework/cs_extensions.h"
#include "framework/msg_system.h"
#include "framework/unix_utility.h"
#include "sdk/sdk_bridger.h"

namespace {
// The crediting listener belongs to the bus of one run of the engine.
struct LedgerRun {
    bool installed = false;
};

// A JSON whole number as an int, clamped to the int range.
int ClampedInt(const eng::Json& n) {
    if (n.is_number_unsigned()) return static_cast<int>(std::min<uint64_t>(n.get<uint64_t>(), INT32_MAX));
    return static_cast<int>(std::clamp<int64_t>(n.get<int64_t>(), INT32_MIN, INT32_MAX));
}

struct Note {
    std::string id;
    int at = 0;  // Unix seconds when credited
};

// The transactions credited so far, oldest first, as the record keeps them. Notes of an older
// version (plain "id@date" texts) count as credited now.
std::vector<Note> Remembered(const CCUser& user) {
    std::vector<Note> out;
    const std::string text = user.GetInfo<std::string>(PurchaseLedger::RecordKey);
    if (text.empty()) return out;
    eng::Json list = eng::ParseJson(text, false);
    if (!list.is_array()) {  // the record's check at load resets such a note list
        CCLog::E(std::string("PurchaseLedger: unreadable ") + PurchaseLedger::RecordKey + ": " +
                 text.substr(0, 200));
        return out;
    }
    const int now = UnixUtility::GetCurrentStamp();
    for (const auto& v : list) {
        if (v.is_string()) {
            out.push_back({v.get<std::string>(), now});
        } else if (v.is_object() && v.contains("id") && v["id"].is_string()) {
            const auto at = v.value("at", eng::Json(now));
            out.push_back({v["id"].get<std::string>(), at.is_number_integer() ? ClampedInt(at) : now});
        }
    }
    return out;
}

void Remember(CCUser& user, const std::string& key) {
    std::vector<Note> notes = Remembered(user);
    const int now = UnixUtility::GetCurrentStamp();
    notes.push_back({key, now});
    // Old notes go once the store can no longer redeliver them; a note dated after now (the
    // clock was set back) stays.
    const int64_t oldest = int64_t(now) - int64_t(PurchaseLedger::RememberDays) * 86400;
    std::erase_if(notes, [&](const Note& n) { return n.at < oldest; });
    if (notes.size() > PurchaseLedger::MaxRemembered)
        notes.erase(notes.begin(), notes.end() - static_cast<long>(PurchaseLedger::MaxRemembered));
    eng::Json list = eng::Json::array();
    for (const auto& n : notes) list.push_back({{"id", n.id}, {"at", n.at}});
    user.SetInfo(PurchaseLedger::RecordKey, list.dump());
}
}  // namespace

void PurchaseLedger::Install() {
    bool& installed = eng::RunState<LedgerRun>().installed;
    if (installed) return;
    installed = true;
    const std::string key = CSExtensions::EnumToString(ProductType::PRODUCT_IGNORE);
    MsgSystem::Add(key, Callback::Of<&PurchaseLedger::OnPurchaseAnswer>());
    MsgSystem::MarkAsPersistent(key);
}

bool PurchaseLedger::installed() {
    return eng::RunState<LedgerRun>().installed;
}

int PurchaseLedger::PackIndexOf(const std::string& productId) {
    const auto& ids = CCConfig::productIds;
    auto it = std::find(ids.begin(), ids.end(), productId);
    return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

std::string PurchaseLedger::TransactionKey(const std::string& productId, int purchaseDate,
                                           const std::string& transactionId) {
    return transactionId.empty() ? productId + "@" + std::to_string(purchaseDate) : transactionId;
}

bool PurchaseLedger::AlreadyCredited(const std::string& key) {
    auto notes = Remembered(DataSystem::GetUser());
    return std::any_of(notes.begin(), notes.end(), [&](const Note& n) { return n.id == key; });
}

void PurchaseLedger::OnPurchaseAnswer(const Args& args) {
    const std::string productId = ArgString(args, 0);
    const int purchaseDate = ArgInt(args, 1);
    if (!ArgBool(args, 2)) {
        CCLog::I("PurchaseLedger: purchase of " + productId + " did not go through");
        return;
    }
    const int pack = PackIndexOf(productId);
    if (pack < 0) {
        CCLog::E("PurchaseLedger: unknown product " + productId + ", nothing credited");
        return;
    }
    const std::string transactionId = ArgString(args, 3);
    if (transactionId.empty())
        CCLog::W("PurchaseLedger: the answer for " + productId +
                 " carries no transaction id; known by its date");
    const std::string key = TransactionKey(productId, purchaseDate, transactionId);
    if (AlreadyCredited(key)) {
        CCLog::W("PurchaseLedger: " + key + " was credited before");
        return;
    }
    const int gold = DataRecord("goldInfo", "gold" + std::to_string(pack + 1)).GetInt("reward");
    CCUser& user = DataSystem::GetUser();
    // The gold and the note of this answer go into the record together, in one save.
    user.Cost(CostType::gold, -gold);
    Remember(user, key);
    if (!DataSystem::SaveUser())
        CCLog::E("PurchaseLedger: the record could not be saved after crediting " + productId);
    CCLog::I("PurchaseLedger: " + productId + " credited " + std::to_string(gold) + " gold");
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_COIN);
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_GOLD);
    MsgSystem::Dispatch(CreditedKey, {productId, purchaseDate, gold});
}

void InstallPurchaseCrediting() {
    PurchaseLedger::Install();
}
