/*
 * Ties the menu templates' component names to their C++ classes. It fills the registry and opens
 * nothing. The header also brings in the purchase ledger, but the function below does not install
 * it: start-up has to make that call separately.
 */
#include "screens/register_menu_screens.h"

#include "engine/core/component.h"
#include "screens/chapter_ui.h"
#include "screens/exchange_ok_ui.h"
#include "screens/level_ui.h"
#include "screens/main_ui.h"
#include "screens/shop_in_game_ui.h"
#include "screens/shop_ui.h"
#include "screens/sign_in_ui.h"
#include "screens/store_tip.h"

void RegisterMenuScreens() {
    eng::ComponentRegistry::Register<MainUI>("MainUI");
    eng::ComponentRegistry::Register<ChapterUI>("ChapterUI");
    eng::ComponentRegistry::Register<LevelUI>("LevelUI");
    eng::ComponentRegistry::Register<ShopUI>("ShopUI");
    eng::ComponentRegistry::Register<ShopInGameUI>("ShopInGameUI");
    eng::ComponentRegistry::Register<ExchangeOkUI>("ExchangeOkUI");
    eng::ComponentRegistry::Register<SignInUI>("SignInUI");
    eng::ComponentRegistry::Register<StoreTip>("StoreTip");
}
