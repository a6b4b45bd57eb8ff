/*
 * Builds a fixed sample tree of folders and entries in a document, using localized label and value
 * texts. Entries are created and inserted parent first, because each child needs its parent's
 * pointer. A small builder then appends data objects to each entry in call order, all under the
 * document's key object.
 */
#include "model/sample_tree.h"

#include <utility>

#include "framework/string_table.h"
#include "model/data_object_factory.h"
#include "model/main_doc.h"
#include "model/string_ids.h"
#include "model/text_objects.h"

namespace quillock {
namespace {

// The sample texts, with the English text for a table that lacks them.
std::u16string SampleText(uint32_t id) {
  static const std::pair<uint32_t, std::u16string_view> kEnglish[] = {
      {ids::kSampleWebMailURL, u"https://outlook.live.com"},
      {ids::kSampleEmailAddress, u"donald.duck@example.com"},
      {ids::kSampleAuctionURL, u"https://www.ebay.com"},
      {ids::kSampleBankURL, u"https://www.mybank.example.com"},
      {ids::kSampleInternet, u"Internet"},
      {ids::kSampleHotmail, u"Hotmail"},
      {ids::kSampleEmailLabel, u"E-Mail address"},
      {ids::kSampleMemo, u"Memo"},
      {ids::kSampleMemoText,
       u"This is a sample entry. Edit it by double-clicking it's name in the tree or the caption "
       u"line."},
      {ids::kSampleEbay, u"eBay"},
      {ids::kSampleEbayUserId, u"eBay User ID"},
      {ids::kSampleOnlineBanking, u"Online Banking"},
      {ids::kSampleMyBank, u"My Bank"},
      {ids::kSampleAccess, u"Access"},
      {ids::kSampleUserName, u"User name"},
      {ids::kSamplePinCard, u"PIN card"},
      {ids::kSampleCardNumber, u"Card number"},
      {ids::kSampleCardHolder, u"Card holder's Name"},
      {ids::kSampleExpires, u"Expires"},
      {ids::kSamplePin, u"PIN"},
      {ids::kLabelPassword, u"Password"},
      {ids::kLabelURL, u"URL"},
      {ids::kLabelMemoField, u"Memo field"},
  };
  // IDs found in the table are passed to ids::Text together with their English text. Any other ID
  // goes straight to LoadString.
  for (const auto& [key, english] : kEnglish) {
    if (key == id) return ids::Text(id, english);
  }
  return LoadString(id);
}

// Fills one entry through chained calls. Each call appends one data object, so the call order is
// the order of the entry's data objects.
class SampleEntry {
 public:
  SampleEntry(CMainDoc& doc, CEntry* entry) : m_key(&doc.GetKeyObject()), m_entry(entry) {}

  template <class T>
  SampleEntry& Add(uint32_t labelId, std::u16string_view value, bool password = false) {
    // Each object is created under the document's key object, labelled with the label ID's sample
    // text.
    auto object = CreateDataObject<T>(m_key, SampleText(labelId));
    object->SetValue(value);
    // Only single-line texts carry a password flag. For the other types the argument has no
    // effect.
    if constexpr (std::is_same_v<T, CSingleText>) object->SetPassword(password);
    m_entry->AddDataObject(std::move(object));
    return *this;
  }
  // URL objects always use the URL label; only the value varies.
  SampleEntry& Url(uint32_t valueId) { return Add<CURLText>(ids::kLabelURL, SampleText(valueId)); }
  SampleEntry& Text(uint32_t labelId, std::u16string_view value) {
    return Add<CSingleText>(labelId, value);
  }
  SampleEntry& Password(uint32_t labelId, std::u16string_view value) {
    return Add<CSingleText>(labelId, value, true);
  }
  SampleEntry& Memo(uint32_t labelId) {
    // Every memo gets the same sample memo text; only its label varies.
    return Add<CMultiText>(labelId, SampleText(ids::kSampleMemoText));
  }

 private:
  CCryptObject* m_key;
  CEntry* m_entry;
};

}  // namespace

void BuildSampleTree(CMainDoc& doc) {
  auto add = [&doc](CEntry* parent, uint32_t nameId, bool folder) {
    // Each entry is created and inserted in one step, so a folder exists before its children are
    // added.
    return doc.InsertEntry(parent, doc.CreateEntry(SampleText(nameId), folder), true);
  };
  constexpr std::u16string_view kDonald = u"Donald Duck";

  // Two folders are added with no parent. The first holds two entries directly, and the second
  // holds a subfolder with two entries.
  CEntry* internet = add(nullptr, ids::kSampleInternet, true);
  SampleEntry(doc, add(internet, ids::kSampleHotmail, false))
      .Url(ids::kSampleWebMailURL)
      .Text(ids::kSampleEmailLabel, SampleText(ids::kSampleEmailAddress))
      .Password(ids::kLabelPassword, u"Rk5vTqWmz")
      .Memo(ids::kSampleMemo);
  SampleEntry(doc, add(internet, ids::kSampleEbay, false))
      .Url(ids::kSampleAuctionURL)
      .Text(ids::kSampleEbayUserId, kDonald)
      .Password(ids::kLabelPassword, u"Tq7wNb2X")
      .Memo(ids::kLabelMemoField);

  CEntry* banking = add(nullptr, ids::kSampleOnlineBanking, true);
  CEntry* bank = add(banking, ids::kSampleMyBank, true);
  SampleEntry(doc, add(bank, ids::kSampleAccess, false))
      .Url(ids::kSampleBankURL)
      .Text(ids::kSampleUserName, kDonald)
      .Password(ids::kLabelPassword, u"Gm4hXe9")
      .Memo(ids::kLabelMemoField);
  // Unlike the other three entries, the card entry has no URL and gets four single-line objects
  // before its memo.
  SampleEntry(doc, add(bank, ids::kSamplePinCard, false))
      .Text(ids::kSampleCardNumber, u"1234-2345-3456-4567")
      .Text(ids::kSampleCardHolder, kDonald)
      .Text(ids::kSampleExpires, u"09/08")
      .Password(ids::kSamplePin, u"718093")
      .Memo(ids::kLabelMemoField);
}

}  // namespace quillock
