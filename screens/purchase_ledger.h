#pragma once
// PurchaseLedger: credits gold bought in the platform store. It listens to "PRODUCT_IGNORE"
// [product id, purchase date, success, transaction id] for the whole run, whichever screen is
// open:
//
// - success for a known product: the gold of the pack that product belongs to ("goldInfo"
//   "gold" + n for CCConfig::productIds[n - 1]) is added and the record saved, together with a
//   note of the transaction, so a transaction the store delivers again never pays twice, not even
//   after a restart. Then UPDATE_COIN and UPDATE_GOLD go out, and CreditedKey [product id,
//   purchase date, gold] tells an open shop to show its popup.
// - success for a product id that is not ours: nothing is credited; an error line is logged.
// - failure: nothing is credited (the shop shows its own tip while open).
//
// A transaction is known by the id the store gives it; the clock plays no part, so two purchases
// in the same second both pay. An answer without an id (an older store bridge) is known by its
// product id and purchase date. Every transaction paid is kept for good, as a fixed-size digest
// (data/paid_ids.h): one paid id never pays again, whatever the clock and however many purchases
// came after.
//
//   InstallPurchaseCrediting();   // once at start-up (later calls do nothing)
#include <string>

#include "framework/callback.h"

class PurchaseLedger {
  public:
    /// Sent after a credit: [product id (text), purchase date (int), gold credited (int)].
    static constexpr const char* CreditedKey = "PURCHASE_CREDITED";
    /// The record key holding the transactions already credited: the JSON text of a list of
    /// their digests (PaidIds).
    static constexpr const char* RecordKey = "creditedPurchases";

    /// Adds the ledger's listener (once per run) and keeps it through a clear of the bus.
    static void Install();
    static bool installed();

    /// The "PRODUCT_IGNORE" handler.
    static void OnPurchaseAnswer(const Args& args);
    /// The gold pack index (0 ... 5) of a product id, or -1.
    static int PackIndexOf(const std::string& productId);
    /// The key a transaction is remembered by: its id, or "productId@purchaseDate" without one.
    static std::string TransactionKey(const std::string& productId, int purchaseDate,
                                      const std::string& transactionId);
    /// Whether this transaction was credited before.
    static bool AlreadyCredited(const std::string& key);
};

/// Installs the purchase ledger; the app calls it once at start-up.
void InstallPurchaseCrediting();
