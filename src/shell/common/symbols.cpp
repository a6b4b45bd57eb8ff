#include "shell/common/symbols.h"

#include <cstdint>
#include <string_view>

#include "model/entry.h"
#include "shell/common/qt_text.h"
#include "shell/common/theme_icons.h"

namespace quillock {
namespace {

struct Symbol {
  std::string_view icon;
  uint32_t nameId;
};

// In the order of the stored numbers; never reorder (files keep the numbers).
constexpr Symbol kSymbols[] = {
    {"dialog-password", 22010},          // Key
    {"internet-mail", 22011},            // E-mail
    {"applications-internet", 22012},    // Web site
    {"view-bank", 22013},                // Bank
    {"skrooge_credit_card", 22014},      // Credit card
    {"computer", 22015},                 // Computer
    {"network-workgroup", 22016},        // Network
    {"phone", 22017},                    // Telephone
    {"smartphone", 22018},               // Mobile phone
    {"view-certificate", 22019},         // Licence
    {"user-identity", 22020},            // Person
    {"view-pim-contacts", 22021},        // Membership card
    {"user-home", 22022},                // Home
    {"applications-games", 22023},       // Games
    {"applications-multimedia", 22024},  // Music and video
    {"server-database", 22025},          // Server
    {"kopete", 22026},                   // Chat
    {"knotes", 22027},                   // Note
    {"applications-office", 22028},      // Work
    {"wallet-closed", 22029},            // Money
    {"secure-card", 22030},              // PIN card
    {"rating", 22031},                   // Favourite
};
static_assert(std::size(kSymbols) == kSymbolCount);

}  // namespace

QIcon SymbolIcon(int symbol) {
  if (symbol < 0 || symbol >= kSymbolCount) return {};
  return ThemeIcon(kSymbols[symbol].icon);
}

QString SymbolName(int symbol) {
  if (symbol < 0 || symbol >= kSymbolCount) return {};
  return LoadQString(kSymbols[symbol].nameId);
}

}  // namespace quillock
