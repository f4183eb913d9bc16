/*
 * Wires the popup's two buttons; "Ok" closes the tip first and then opens "ShopUI", so the tip
 * does not stay open.
 */
#include "screens/store_tip.h"

#include "engine/core/node.h"
#include "presentation/gui_system.h"

void StoreTip::OnFirstUse() {
    if (eng::Node* close = node()->Find("Close")) AddClickEvent(close, Callback::Of<&CCGui::Close>(this));
    if (eng::Node* ok = node()->Find("Ok")) AddClickEvent(ok, Callback::Of<&StoreTip::OpenShop>(this));
}

void StoreTip::OpenShop(const Args& args) {
    Close(args);
    GuiSystem::Add("ShopUI");
}
