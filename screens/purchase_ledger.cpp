#include "screens/purchase_ledger.h"

#include <algorithm>
#include <vector>

#include "data/data_system.h"
#include "data/data_tables.h"
#include "engine/core/json.h"
#include "framework/cc_config.h"
#include "framework/cc_log.h"
#include "framework/cs_extensions.h"
#include "framework/msg_system.h"
#include "sdk/sdk_bridger.h"

namespace {
bool gInstalled = false;

std::string AnswerId(const std::string& productId, int purchaseDate) {
    return productId + "@" + std::to_string(purchaseDate);
}

// The answers credited so far, oldest first, as the record keeps them.
std::vector<std::string> Remembered(const CCUser& user) {
    std::vector<std::string> out;
    std::string text = user.GetInfo<std::string>(PurchaseLedger::RecordKey);
    if (text.empty()) return out;
    eng::Json list = eng::ParseJson(text, false);
    if (!list.is_array()) {
        CCLog::E(std::string("PurchaseLedger: unreadable ") + PurchaseLedger::RecordKey + ": " + text);
        return out;
    }
    for (const auto& v : list)
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

void Remember(CCUser& user, const std::string& answer) {
    std::vector<std::string> list = Remembered(user);
    list.push_back(answer);
    if (list.size() > PurchaseLedger::MaxRemembered)
        list.erase(list.begin(), list.end() - static_cast<long>(PurchaseLedger::MaxRemembered));
    user.SetInfo(PurchaseLedger::RecordKey, eng::Json(list).dump());
}
}  // namespace

void PurchaseLedger::Install() {
    if (gInstalled) return;
    gInstalled = true;
    const std::string key = CSExtensions::EnumToString(ProductType::PRODUCT_IGNORE);
    MsgSystem::Add(key, Callback::Of<&PurchaseLedger::OnPurchaseAnswer>());
    MsgSystem::MarkAsPersistent(key);
}

bool PurchaseLedger::installed() {
    return gInstalled;
}

int PurchaseLedger::PackIndexOf(const std::string& productId) {
    const auto& ids = CCConfig::productIds;
    auto it = std::find(ids.begin(), ids.end(), productId);
    return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

bool PurchaseLedger::AlreadyCredited(const std::string& productId, int purchaseDate) {
    auto list = Remembered(DataSystem::GetUser());
    return std::find(list.begin(), list.end(), AnswerId(productId, purchaseDate)) != list.end();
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
    if (AlreadyCredited(productId, purchaseDate)) {
        CCLog::W("PurchaseLedger: " + AnswerId(productId, purchaseDate) + " was credited before");
        return;
    }
    const int gold = DataRecord("goldInfo", "gold" + std::to_string(pack + 1)).GetInt("reward");
    CCUser& user = DataSystem::GetUser();
    // The gold and the note of this answer go into the record together, in one save.
    user.Cost(CostType::gold, -gold);
    Remember(user, AnswerId(productId, purchaseDate));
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
