#pragma once
// PurchaseLedger: credits gold bought in the platform store. It listens to "PRODUCT_IGNORE"
// [product id, purchase date, success] for the whole run, whichever screen is open:
//
// - success for a known product: the gold of the pack that product belongs to ("goldInfo"
//   "gold" + n for CCConfig::productIds[n - 1]) is added and the record saved, together with a
//   note of the answer, so the same answer (product id and purchase date) delivered again never
//   pays twice, not even after a restart. Then UPDATE_COIN and UPDATE_GOLD go out, and
//   CreditedKey [product id, purchase date, gold] tells an open shop to show its popup.
// - success for a product id that is not ours: nothing is credited; an error line is logged.
// - failure: nothing is credited (the shop shows its own tip while open).
//
//   InstallPurchaseCrediting();   // once at start-up (later calls do nothing)
#include <cstdint>
#include <string>

#include "framework/callback.h"

class PurchaseLedger {
  public:
    /// Sent after a credit: [product id (text), purchase date (int), gold credited (int)].
    static constexpr const char* CreditedKey = "PURCHASE_CREDITED";
    /// The record key holding the answers already credited (a JSON list of "id@date" texts).
    static constexpr const char* RecordKey = "creditedPurchases";
    /// How many answers the note keeps (the oldest go first).
    static constexpr size_t MaxRemembered = 64;

    /// Adds the ledger's listener (once per run) and keeps it through a clear of the bus.
    static void Install();
    static bool installed();

    /// The "PRODUCT_IGNORE" handler.
    static void OnPurchaseAnswer(const Args& args);
    /// The gold pack index (0 ... 5) of a product id, or -1.
    static int PackIndexOf(const std::string& productId);
    /// Whether this answer was credited before.
    static bool AlreadyCredited(const std::string& productId, int purchaseDate);
};

/// Installs the purchase ledger; the app calls it once at start-up.
void InstallPurchaseCrediting();
