/*
 * Names an action by the string ID at its value's index; other values show as their number.
 */
#include "autofill/autofill_texts.h"

#include "framework/format.h"
#include "framework/string_table.h"

namespace quillock {

std::u16string AutoFillActionName(uint32_t action) {
  if (action < kActionNameIds.size()) return LoadString(kActionNameIds[action]);
  return FormText(u"%1", "%u", action);
}

}  // namespace quillock
