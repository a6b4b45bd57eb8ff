#pragma once
// Making data objects: by class, by kind, and the new objects the entry
// editor adds.
#include <memory>
#include <optional>
#include <string_view>

#include "model/data_object.h"

namespace quillock {

// A data object of the class that has this kind (text and password are both
// CSingleText; password sets the mark). Null for an unknown kind.
std::unique_ptr<CDataObject> CreateDataObjectOfKind(int32_t kind);

// A data object of class T with the key object and label.
template <class T>
std::unique_ptr<T> CreateDataObject(CCryptObject* key, std::u16string_view label = {}) {
  auto object = std::make_unique<T>();
  object->SetKeyObject(key);
  if (!label.empty()) object->SetLabel(label);
  return object;
}
// The same with a string-table label (IDs below 0x10000).
std::unique_ptr<CDataObject> CreateDataObject(int32_t kind, CCryptObject* key,
                                              uint32_t labelStringId);

// What the entry editor adds for a kind: 0 text "<Enter label here>",
// 1 password "Password", 2 memo "<Enter label here>", 3 TAN list "TAN List",
// 4 URL "URL" (value "http://www." unless given), 5 file "File" (the caller
// loads the file), 6 reference "Cross-Reference". Kinds 0, 1 and 2 take the
// initial value.
std::unique_ptr<CDataObject> NewEditorDataObject(
    int32_t kind, CCryptObject* key, std::optional<std::u16string_view> value = std::nullopt);

// The prefix a new URL object starts with.
inline constexpr std::u16string_view kUrlPrefix = u"http://www.";

}  // namespace quillock
