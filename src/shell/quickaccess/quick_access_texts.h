#pragma once
// String-table numbers of the Quick Access dialogs.
#include <cstdint>

namespace quillock::quick_access_texts {

constexpr uint32_t kTitle = 20070;            // "Quick Access"
constexpr uint32_t kAskRemoveObject = 20056;  // "Do you want to remove this object from ..."
constexpr uint32_t kAskRemoveItem = 20158;    // "Do you want to remove this item from ..."
constexpr uint32_t kAddCheck = 21943;         // "Add this data object to QuickAccess menu"
constexpr uint32_t kMenuText = 21944;         // "Menu text:"
constexpr uint32_t kOrganizeTitle = 21945;    // "Organize Quick Access Menu"
constexpr uint32_t kOrganizeHint = 21946;     // "Add items to the Quick Access menu by ..."
constexpr uint32_t kColumns = 21947;          // "Menu Text\tEntry"
constexpr uint32_t kEdit = 21948;             // "&Edit"
constexpr uint32_t kMoveUp = 21949;           // "Move &up"
constexpr uint32_t kMoveDown = 21950;         // "Move &down"
constexpr uint32_t kRemove = 21951;           // "&Remove"
constexpr uint32_t kInvalidLength = 32551;    // "%1:\nInvalid text length. ..."

// A menu text has 1 to 80 characters.
constexpr int kMaxMenuText = 80;

}  // namespace quillock::quick_access_texts
