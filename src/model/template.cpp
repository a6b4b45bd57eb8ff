/*
 * Defines entry templates: a CTemplate is a name plus symbol, expiry period, optional custom icon
 * and two parallel lists of field kinds and labels. ApplyTo builds an entry's data objects from
 * those lists and FromEntry reads them back. ToText and FromText turn a template into and out of
 * one string of separator-terminated Name=, BuiltIn=, Symbol=, Exp=, Type= and Prompt= items.
 * CTemplateArray holds the templates, limited through CanAdd, and refuses to delete the built-in
 * ones. Editing goes through a scratch entry with a key object of its own, made by
 * MakeTemplateScratch and read back by TakeTemplateFromScratch.
 */
#include "model/template.h"

#include <algorithm>
#include <climits>

#include "framework/format.h"
#include "framework/number_text.h"
#include "framework/string_table.h"
#include "model/data_object_factory.h"
#include "model/entry.h"
#include "model/string_ids.h"
#include "model/tan_list.h"
#include "model/text_objects.h"
#include "storage/master_key.h"

namespace quillock {
namespace {

constexpr int32_t kMaxSymbol = 21;
constexpr int32_t kHighestFieldKind = kKindReference;

// Labels of the default templates, and their texts.
constexpr uint32_t kLabelUserName = 22060;       // "User name"
constexpr uint32_t kLabelCardNumber = 22061;     // "Card number"
constexpr uint32_t kLabelExpires = 22062;        // "Expires"
constexpr uint32_t kLabelPin = 22063;            // "PIN"
constexpr uint32_t kLabelLicenseString = 22064;  // "License string"
constexpr uint32_t kLabelSupportURL = 22065;     // "Support URL"
constexpr uint32_t kFirstBuiltInName = 22066;    // "Password Entry", then the other three
constexpr uint32_t kTooManyTemplates = 22070;
constexpr uint32_t kCannotDeleteBuiltIn = 22071;
constexpr uint32_t kDeleteTemplates = 22072;
constexpr uint32_t kResetTemplates = 22073;

// Symbols outside 0 to 21, other than kSymbolCustom, become 0, e.g. 25 or -3 give 0.
int32_t ValidSymbol(int32_t symbol) {
  return (symbol >= 0 && symbol <= kMaxSymbol) || symbol == kSymbolCustom ? symbol : 0;
}

// Each separator in the text is doubled so SplitItems reads it back as one character and not as
// the end of an item.
void AppendEscaped(std::u16string& out, std::u16string_view text) {
  for (char16_t c : text) {
    out.push_back(c);
    if (c == CTemplate::kSeparator) out.push_back(c);
  }
}

// Splits at single separators, and a doubled separator gives one separator inside the item. An
// item longer than kMaxItemLength is cut, and the rest is dropped up to the next separator. An
// empty item between two separators is kept, but an empty item at the very end is not.
std::vector<std::u16string> SplitItems(std::u16string_view text) {
  std::vector<std::u16string> items;
  std::u16string item;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == CTemplate::kSeparator) {
      if (i + 1 < text.size() && text[i + 1] == CTemplate::kSeparator) {
        ++i;  // a doubled separator is one character of the text
      } else {
        items.push_back(std::move(item));
        item.clear();
        continue;
      }
    }
    if (item.size() < CTemplate::kMaxItemLength) item.push_back(c);
  }
  if (!item.empty()) items.push_back(std::move(item));
  return items;
}

// On a match, rest is the text after the prefix and may be empty; on no match, rest is left
// untouched.
bool TakePrefix(std::u16string_view item, std::u16string_view prefix, std::u16string_view& rest) {
  if (item.substr(0, prefix.size()) != prefix) return false;
  rest = item.substr(prefix.size());
  return true;
}

}  // namespace

// --- CTemplate -------------------------------------------------------------------------

int32_t CTemplate::AddField(int32_t kind, std::u16string_view label) {
  // Kinds below 0 or above kHighestFieldKind are refused with -1; otherwise the new field's
  // position is returned. m_kinds and m_labels grow together, so equal indices stay paired.
  if (kind < 0 || kind > kHighestFieldKind) return -1;
  m_kinds.push_back(kind);
  m_labels.emplace_back(label);
  return static_cast<int32_t>(m_kinds.size() - 1);
}

int32_t CTemplate::AddField(int32_t kind, uint32_t labelStringId) {
  return AddField(kind, LoadString(labelStringId));
}

std::unique_ptr<CTemplate> CTemplate::CreateDefault(int32_t digit) {
  auto tmpl = std::make_unique<CTemplate>();
  // A built-in template's stored name is just its digit, e.g. "3"; GetDisplayName swaps it for the
  // string-table name.
  tmpl->m_name = Decimal(digit);
  tmpl->m_builtIn = true;
  // Any digit other than 1 to 4 gives a built-in template without fields.
  switch (digit) {
    case 1:
      tmpl->AddField(kKindURL, ids::kLabelURL);
      tmpl->AddField(kKindText, kLabelUserName);
      tmpl->AddField(kKindPassword, ids::kLabelPassword);
      tmpl->AddField(kKindMemo, ids::kLabelMemoField);
      break;
    case 2:
      tmpl->AddField(kKindText, kLabelCardNumber);
      tmpl->AddField(kKindText, kLabelExpires);
      tmpl->AddField(kKindPassword, kLabelPin);
      tmpl->AddField(kKindMemo, ids::kLabelMemoField);
      break;
    case 3:
      tmpl->AddField(kKindURL, ids::kLabelURL);
      tmpl->AddField(kKindText, kLabelUserName);
      tmpl->AddField(kKindPassword, ids::kLabelPassword);
      tmpl->AddField(kKindTANList, ids::kLabelTANList);
      tmpl->AddField(kKindMemo, ids::kLabelMemoField);
      break;
    case 4:
      tmpl->AddField(kKindText, kLabelUserName);
      tmpl->AddField(kKindText, kLabelLicenseString);
      tmpl->AddField(kKindURL, kLabelSupportURL);
      tmpl->AddField(kKindMemo, ids::kLabelMemoField);
      break;
    default:
      break;
  }
  return tmpl;
}

int32_t CTemplate::GetBuiltInDigit() const {
  // Only a one-character name from 1 to 9 yields a digit, e.g. "3" gives 3, while "12" or "x" give
  // 0.
  if (m_name.size() == 1 && m_name[0] >= u'1' && m_name[0] <= u'9') return m_name[0] - u'0';
  return 0;
}

std::u16string CTemplate::GetDisplayName() const {
  // A built-in template whose digit is not 1 to 4 gets an empty display name from
  // BuiltInTemplateName.
  if (m_builtIn || IsBuiltIn()) return BuiltInTemplateName(GetBuiltInDigit());
  return m_name;
}

int32_t CTemplate::GetListImage() const {
  constexpr int32_t kFirstDefaultTemplateImage = 10;
  // A built-in template with symbol 0 shows its own image, e.g. digit 2 gives 12; a custom symbol
  // without an image index falls back to the first symbol image.
  if (m_symbol == 0 && IsBuiltIn()) return kFirstDefaultTemplateImage + GetBuiltInDigit();
  if (m_symbol == kSymbolCustom) return m_imageIndex >= 0 ? m_imageIndex : kImageFirstSymbol;
  return kImageFirstSymbol + ValidSymbol(m_symbol);
}

void CTemplate::ApplyTo(CEntry& entry) const {
  // The entry's existing data objects are all dropped, so applying a template replaces the entry's
  // fields.
  entry.GetDataObjects().clear();
  if (m_symbol == kSymbolCustom) {
    // A custom symbol without icon bytes is set on the entry as symbol 0, with the custom icon
    // cleared.
    if (m_icon.empty()) {
      entry.SetSymbol(0);
      entry.SetCustomIcon({});
    } else {
      entry.SetSymbol(kSymbolCustom);
      entry.SetCustomIcon(m_icon);
    }
  } else {
    entry.SetSymbol(ValidSymbol(m_symbol));
  }
  entry.SetImageIndex(-1);
  entry.SetExpiryPeriod(m_expiryPeriod);
  entry.UpdateExpiryDate();
  // Every new data object takes the entry's key object, so that key must be set before ApplyTo, as
  // MakeTemplateScratch does.
  CCryptObject* key = entry.GetKeyObject();
  for (size_t i = 0; i < m_kinds.size(); ++i) {
    const std::u16string& label = m_labels[i];
    std::unique_ptr<CDataObject> object;
    switch (m_kinds[i]) {
      case kKindText:
        object = CreateDataObject<CSingleText>(key, label);
        break;
      // A password field is a single-line text with the password flag set.
      case kKindPassword: {
        auto text = CreateDataObject<CSingleText>(key, label);
        text->SetPassword(true);
        object = std::move(text);
        break;
      }
      case kKindMemo:
        object = CreateDataObject<CMultiText>(key, label);
        break;
      case kKindTANList:
        object = CreateDataObject<CTANList>(key, label);
        break;
      case kKindURL:
        object = CreateDataObject<CURLText>(key, label);
        break;
      default:
        continue;  // files and references are added by hand
    }
    entry.AddDataObject(std::move(object));
  }
}

void CTemplate::FromEntry(const CEntry& entry) {
  m_expiryPeriod = entry.GetExpiryPeriod();
  // This mirrors ApplyTo: a custom symbol whose entry has no icon bytes turns into 0, and the
  // image index is reset to -1.
  m_symbol = ValidSymbol(entry.GetSymbol());
  m_icon.clear();
  if (m_symbol == kSymbolCustom) {
    const SecureBytes icon = entry.GetCustomIcon();
    if (icon.empty()) {
      m_symbol = 0;
    } else {
      m_icon.assign(icon.begin(), icon.end());
    }
  }
  m_imageIndex = -1;
  m_kinds.clear();
  m_labels.clear();
  // Each data object becomes a field; a kind that AddField refuses is left out.
  for (const auto& object : entry.GetDataObjects()) {
    const SecureString label = object->GetLabel();
    AddField(object->GetKind(), label.view());
  }
}

std::u16string CTemplate::ToText() const {
  std::u16string text;
  // Each item is prefix, value and separator; only free texts, the name and labels, are escaped,
  // while numbers need no escaping.
  const auto item = [&text](std::u16string_view prefix, std::u16string_view value, bool escape) {
    text += prefix;
    if (escape) {
      AppendEscaped(text, value);
    } else {
      text += value;
    }
    text.push_back(kSeparator);
  };
  // A built-in template is written by its digit only, so its display name is not stored, e.g.
  // built-in 1 gives "BuiltIn=1", then Symbol=, Exp= and a Type=/Prompt= pair for each field, each
  // item ended by the separator.
  if (const int32_t digit = GetBuiltInDigit(); digit != 0 && (m_builtIn || IsBuiltIn())) {
    item(u"BuiltIn=", Decimal(digit), false);
  } else {
    item(u"Name=", m_name, true);
  }
  item(u"Symbol=", Decimal(m_symbol), false);
  item(u"Exp=", Decimal(m_expiryPeriod), false);
  for (size_t i = 0; i < m_kinds.size(); ++i) {
    item(u"Type=", Decimal(m_kinds[i]), false);
    item(u"Prompt=", m_labels[i], true);
  }
  return text;
}

bool CTemplate::FromText(std::u16string_view text) {
  // An empty text leaves the template untouched and returns false; any other text resets it first
  // and returns true, even when no item is recognised.
  if (text.empty()) return false;
  *this = CTemplate();
  bool haveKind = false;
  int32_t kind = 0;
  std::u16string label;
  for (const std::u16string& item : SplitItems(text)) {
    std::u16string_view rest;
    if (TakePrefix(item, u"Name=", rest)) {
      m_name = rest;
      m_builtIn = false;
    } else if (TakePrefix(item, u"BuiltIn=", rest)) {
      m_name = Decimal(ParseLeadingInt32(rest));
      m_builtIn = true;
    } else if (TakePrefix(item, u"Symbol=", rest)) {
      m_symbol = ValidSymbol(ParseLeadingInt32(rest));
    } else if (TakePrefix(item, u"Exp=", rest)) {
      m_expiryPeriod = ParseLeadingInt32(rest);
    } else if (TakePrefix(item, u"Type=", rest)) {
      kind = ParseLeadingInt32(rest);
      haveKind = true;
    } else if (TakePrefix(item, u"Prompt=", rest)) {
      label = rest;
    } else {
      // Unknown items are skipped and do not affect a pending kind or label.
      continue;
    }
    // A field is added once both a kind and a non-empty label have been seen, in either order,
    // e.g. Type= followed by Prompt=PIN adds one field. An empty Prompt= never completes a field,
    // and a second Type= before its Prompt= replaces the first kind.
    if (haveKind && !label.empty()) {
      AddField(kind, label);
      haveKind = false;
      label.clear();
    }
  }
  return true;
}

// Only the stored name is compared, not the display name, and the image index is not compared.
bool CTemplate::operator==(const CTemplate& other) const {
  return m_name == other.m_name && IsBuiltIn() == other.IsBuiltIn() &&
         m_builtIn == other.m_builtIn && m_symbol == other.m_symbol &&
         m_expiryPeriod == other.m_expiryPeriod && m_kinds == other.m_kinds &&
         m_labels == other.m_labels && m_icon == other.m_icon;
}

// --- CTemplateArray ----------------------------------------------------------------------

CTemplate* CTemplateArray::Add(std::unique_ptr<CTemplate> tmpl) {
  // A null template or a full array gives nullptr; the refused template is then destroyed with its
  // unique_ptr.
  if (!tmpl || !CanAdd()) return nullptr;
  m_templates.push_back(std::move(tmpl));
  return m_templates.back().get();
}

bool CTemplateArray::Delete(std::vector<size_t> positions, std::u16string* message) {
  for (size_t position : positions) {
    // The whole request is refused when any position names a built-in template, before anything is
    // deleted.
    if (position < m_templates.size() && m_templates[position]->IsBuiltIn()) {
      if (message) *message = CannotDeleteBuiltInMessage();
      return false;
    }
  }
  // Sorting and removing duplicates lets the loop erase from the highest position down, so no
  // erasure shifts a position still to come, e.g. {4, 1, 4} erases 4 and then 1. Positions past
  // the end are ignored.
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  for (size_t i = positions.size(); i-- > 0;) {
    if (positions[i] < m_templates.size()) {
      m_templates.erase(m_templates.begin() + static_cast<std::ptrdiff_t>(positions[i]));
    }
  }
  return true;
}

int32_t CTemplateArray::FindTemplate(const CTemplate& tmpl) const {
  // Templates match on built-in state and display name, so a user template named like a built-in
  // one never matches it.
  const std::u16string name = tmpl.GetDisplayName();
  const bool builtIn = tmpl.IsBuiltIn();
  for (size_t i = 0; i < m_templates.size(); ++i) {
    const CTemplate& other = *m_templates[i];
    if (other.IsBuiltIn() == builtIn && other.GetDisplayName() == name)
      return static_cast<int32_t>(i);
  }
  return -1;
}

void CTemplateArray::EnsureDefaults() {
  // Only missing built-in digits 1 to 4 are added, after the existing templates; when Add refuses
  // because the array is full, that default stays missing.
  for (int32_t digit = 1; digit <= 4; ++digit) {
    const bool present =
        std::any_of(m_templates.begin(), m_templates.end(),
                    [digit](const auto& t) { return t->GetBuiltInDigit() == digit; });
    if (!present) Add(CTemplate::CreateDefault(digit));
  }
}

void CTemplateArray::ResetToDefaults() {
  // All user templates are discarded along with the built-in ones, which are then rebuilt fresh.
  m_templates.clear();
  for (int32_t digit = 1; digit <= 4; ++digit) Add(CTemplate::CreateDefault(digit));
}

// --- editing on a scratch entry ---------------------------------------------------------

CTemplateScratch::CTemplateScratch() = default;
CTemplateScratch::~CTemplateScratch() {
  entry.reset();  // before the key object its values refer to
}

std::unique_ptr<CTemplateScratch> MakeTemplateScratch(const CTemplate& tmpl) {
  auto scratch = std::make_unique<CTemplateScratch>();
  // The scratch entry gets a key object of its own, with a new salt and a key made from an empty
  // password, so its fields can be encrypted apart from any document key.
  scratch->key = std::make_unique<CCryptObject>();
  scratch->key->NewSalt();
  scratch->key->Activate(CMasterKey::Make(kCipherBlowfish, u""));
  scratch->entry = std::make_unique<CEntry>();
  // The key is set before ApplyTo because each data object it creates takes the entry's key
  // object.
  scratch->entry->SetKeyObject(scratch->key.get());
  tmpl.ApplyTo(*scratch->entry);
  scratch->entry->SetName(tmpl.GetDisplayName());
  return scratch;
}

void TakeTemplateFromScratch(CTemplate& tmpl, const CEntry& entry) {
  tmpl.FromEntry(entry);
  // Only a user template takes the name typed into the scratch entry; a built-in one keeps its
  // digit as name.
  if (!tmpl.IsBuiltIn()) {
    const SecureString name = entry.GetName();
    tmpl.m_name = name.ToU16String();
  }
}

// --- texts -------------------------------------------------------------------------------

std::u16string BuiltInTemplateName(int32_t digit) {
  if (digit < 1 || digit > 4) return {};
  // Digits 1 to 4 map to consecutive string ids from kFirstBuiltInName, e.g. 3 gives
  // kFirstBuiltInName + 2.
  return LoadString(kFirstBuiltInName + static_cast<uint32_t>(digit) - 1);
}

std::u16string TooManyTemplatesMessage() {
  // The %d in the message is filled with kMaxTemplates.
  return FormText(kTooManyTemplates, "%d", static_cast<int32_t>(CTemplateArray::kMaxTemplates));
}

std::u16string CannotDeleteBuiltInMessage() {
  return LoadString(kCannotDeleteBuiltIn);
}

std::u16string DeleteTemplatesQuestion(int32_t count) {
  return FormCount(kDeleteTemplates, count);
}

std::u16string ResetTemplatesQuestion() {
  return LoadString(kResetTemplates);
}

}  // namespace quillock
