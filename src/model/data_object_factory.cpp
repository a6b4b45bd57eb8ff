/*
 * Maps kind numbers to data object classes and builds the objects that the entry editor adds.
 * CreateDataObjectOfKind is the single table from kind to class. CreateDataObject sets the key
 * object before the label, so the label is encrypted under it. NewEditorDataObject picks a
 * string-table label per kind and sets the initial value for the kinds that take one.
 */
#include "model/data_object_factory.h"

#include "framework/string_table.h"
#include "model/file_object.h"
#include "model/ref_object.h"
#include "model/string_ids.h"
#include "model/tan_list.h"
#include "model/text_objects.h"

namespace quillock {

std::unique_ptr<CDataObject> CreateDataObjectOfKind(int32_t kind) {
  switch (kind) {
    case kKindText:
      return std::make_unique<CSingleText>();
    case kKindPassword: {
      auto text = std::make_unique<CSingleText>();
      // Password shares CSingleText with text; only the password mark tells the two apart.
      text->SetPassword(true);
      return text;
    }
    case kKindMemo:
      return std::make_unique<CMultiText>();
    case kKindTANList:
      return std::make_unique<CTANList>();
    case kKindURL:
      return std::make_unique<CURLText>();
    case kKindFile:
      return std::make_unique<CFileObject>();
    case kKindReference:
      return std::make_unique<CRefObject>();
    case kKindMessage:
      return std::make_unique<CMessageText>();
    default:
      return nullptr;
  }
}

std::unique_ptr<CDataObject> CreateDataObject(int32_t kind, CCryptObject* key,
                                              uint32_t labelStringId) {
  auto object = CreateDataObjectOfKind(kind);
  if (!object) return nullptr;
  object->SetKeyObject(key);
  // An ID of 0x10000 or above gives no label, and the label stays empty.
  if (labelStringId < 0x10000) object->SetLabel(LoadString(labelStringId));
  return object;
}

std::unique_ptr<CDataObject> NewEditorDataObject(int32_t kind, CCryptObject* key,
                                                 std::optional<std::u16string_view> value) {
  uint32_t label = 0;
  switch (kind) {
    case kKindText:
    case kKindMemo:
      label = ids::kEnterLabelHere;
      break;
    case kKindPassword:
      label = ids::kLabelPassword;
      break;
    case kKindTANList:
      label = ids::kLabelTANList;
      break;
    case kKindURL:
      label = ids::kLabelURL;
      break;
    case kKindFile:
      label = ids::kLabelFile;
      break;
    case kKindReference:
      label = ids::kLabelCrossReference;
      break;
    default:
      // Message objects (99) and unknown kinds are not offered by the editor.
      return nullptr;
  }
  auto object = CreateDataObject(kind, key, label);
  if (!object) return nullptr;
  if (kind == kKindURL) {
    static_cast<CURLText&>(*object).SetValue(value ? *value : kUrlPrefix);
  } else if (value && (kind == kKindText || kind == kKindPassword || kind == kKindMemo)) {
    static_cast<CValueObject&>(*object).SetValue(*value);
  }
  return object;
}

}  // namespace quillock
