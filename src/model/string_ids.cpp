/*
 * Looks up a string-table text, returning the given English text whenever the lookup is empty.
 */
#include "model/string_ids.h"

#include "framework/string_table.h"

namespace quillock::ids {

std::u16string Text(uint32_t id, std::u16string_view english) {
  std::u16string text = LoadString(id);
  return text.empty() ? std::u16string(english) : text;
}

}  // namespace quillock::ids
