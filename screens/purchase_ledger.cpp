/*
 * Turns store answers into gold. An answer passes three checks in turn, success, known product and
 * not yet credited, and only then changes the user record, saves it and tells the listeners. The
 * list of paid transactions is kept as text in that same user record, so it is read from there for
 * each check and written back after each credit.
 */
#include "screens/purchase_ledger.h"

#include <algorithm>

#include "data/data_system.h"
#include "data/data_tables.h"
#include "data/paid_ids.h"
#include "engine/core/engine.h"
#include "framework/cc_config.h"
#include "framework/cc_log.h"
#include "framework/cs_extensions.h"
#include "framework/msg_system.h"
#include "sdk/sdk_bridger.h"

namespace {
// The crediting listener belongs to the bus of one run of the engine.
struct LedgerRun {
    bool installed = false;
};

// Builds a separate list from the stored text; adding to it changes nothing in the record until
// its text is written back with SetInfo.
PaidIds Paid(const CCUser& user) {
    return PaidIds(user.GetInfo<std::string>(PurchaseLedger::RecordKey));
}
}  // namespace

void PurchaseLedger::Install() {
    bool& installed = eng::RunState<LedgerRun>().installed;
    // The flag lives as long as the engine run, so a new run installs its own listener while a
    // repeated call in the same run adds no second one.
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
    // The position chooses the reward: the third id gives 2, which the crediting step turns into
    // the record "gold3".
    return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

std::string PurchaseLedger::TransactionKey(const std::string& productId, int purchaseDate,
                                           const std::string& transactionId) {
    // For example, product "p" with date 100 and no id becomes "p@100".
    return transactionId.empty() ? productId + "@" + std::to_string(purchaseDate) : transactionId;
}

bool PurchaseLedger::AlreadyCredited(const std::string& key) {
    return Paid(DataSystem::GetUser()).Contains(key);
}

void PurchaseLedger::OnPurchaseAnswer(const Args& args) {
    const std::string productId = ArgString(args, 0);
    const int purchaseDate = ArgInt(args, 1);
    // Failed answers and unknown products return before any note is made, so a later successful
    // answer for the same transaction can still pay.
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
    PaidIds paid = Paid(user);
    paid.Add(key);
    user.SetInfo(RecordKey, paid.Text());
    // A failed save is only logged; the gold stays in the user in memory and the messages below
    // still go out.
    if (!DataSystem::SaveUser())
        CCLog::E("PurchaseLedger: the record could not be saved after crediting " + productId);
    CCLog::I("PurchaseLedger: " + productId + " credited " + std::to_string(gold) + " gold");
    // Sent after the user has changed, so a listener that reads the balance again finds the new
    // gold.
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_COIN);
    MsgSystem::Dispatch(CCConfig::MsgKey::UPDATE_GOLD);
    MsgSystem::Dispatch(CreditedKey, {productId, purchaseDate, gold});
}

void InstallPurchaseCrediting() {
    PurchaseLedger::Install();
}
