#pragma once
// Small helpers shared by the menu screens: analytics reports, the paced interstitial, text
// lookups and number formatting. Everything here tolerates a missing bridge or node (it logs and
// goes on), so a screen never stops half-way because a platform piece is absent.
#include <string>
#include <string_view>

#include "framework/cc_config.h"

namespace eng {
class Node;
class Text;
class Image;
}  // namespace eng
class CCUser;
class SdkBridger;

namespace menu {

/// The installed SDK bridge; null (with one error line per call site kind) when there is none.
SdkBridger* Bridge();

/// Posts the design event ("GUI", OPEN_GUI / CLOSE_GUI, screen report name).
void ReportGui(CCConfig::EventName name, const std::string& screen);
/// Posts ("EXCHANGE", "EXCHANGE_ITEM", item key).
void ReportExchange(const std::string& itemKey);

/// The interstitial at a menu transition, at most once per CCConfig::InterInternalTime seconds:
/// when now - "interInternalTime" > 120 it asks for the interstitial "SIGNIN_TO_MAIN" and stamps
/// "interInternalTime" with now (in memory; the next save persists it). True when one was asked.
bool ShowPacedInter(CCUser& user);

/// The Text on `node` (null when either is missing).
eng::Text* TextOf(eng::Node* node);
/// The Text on root->Find(path).
eng::Text* TextAt(eng::Node* root, std::string_view path);
/// Writes `text` into the Text on `node`; logs when there is none.
void SetText(eng::Node* node, const std::string& text);
/// The Image on `node` (null when either is missing).
eng::Image* ImageOf(eng::Node* node);
/// Sets the node active or not (nothing for null).
void SetActive(eng::Node* node, bool active);

/// A decimal integer read back from a label ("12"); `fallback` when it is not one.
int ParseInt(std::string_view text, int fallback = 0);
/// The shortest text of a money price as a float ("0.99", "19.99", "5").
std::string PriceText(double price);
/// A numeric field of a data record as a double, whichever JSON number type it was loaded as.
/// The stars a level has earned: how many of the target shares (CCConfig::TargetPercents) of
/// its record's target the player's best score reaches; 0 for a level never won.
int EarnedStars(const CCUser& user, int level);
double RecordNumber(const std::string& table, const std::string& member, const std::string& field);

}  // namespace menu
