/*
 * Builds small test documents through the model's own operations: NewDocument on a fresh CMainDoc,
 * entries made by CreateEntry and placed by InsertEntry, and single-text objects made by the
 * data-object factory.
 */
#include "support/doc_builder.h"

#include "model/data_object_factory.h"

namespace quillock::test {

std::unique_ptr<CMainDoc> NewDoc(uint32_t cipher, std::u16string_view password, bool samples) {
  auto doc = std::make_unique<CMainDoc>();
  doc->NewDocument(cipher, password, samples);
  return doc;
}

CEntry* AddNode(CMainDoc& doc, CEntry* parent, std::u16string_view name, bool folder) {
  return doc.InsertEntry(parent, doc.CreateEntry(name, folder), true);
}

CSingleText* AddText(CEntry& entry, std::u16string_view label, std::u16string_view value,
                     bool password) {
  auto text = CreateDataObject<CSingleText>(entry.GetKeyObject(), label);
  text->SetValue(value);
  text->SetPassword(password);
  // The cast relies on the object just handed over being the CSingleText created above.
  return static_cast<CSingleText*>(entry.AddDataObject(std::move(text)));
}

}  // namespace quillock::test
