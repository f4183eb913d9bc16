#pragma once
// Registers the menu screens under their template type names: "MainUI", "ChapterUI", "LevelUI",
// "ShopUI", "ShopInGameUI", "ExchangeOkUI", "SignInUI" and "StoreTip". The app calls it once at
// start-up, before any screen opens, and InstallPurchaseCrediting (purchase_ledger.h) once too.
#include "screens/purchase_ledger.h"

void RegisterMenuScreens();
