#pragma once
// Entry templates: the shape of a new entry (name, symbol, expiry period and
// an ordered list of fields). Templates belong to the application and live in
// its settings (model/templates_file.h); they never carry secret values.
//
// A name that is exactly one digit 1..9 marks a built-in template: its
// display name comes from the program (digits 1..4 are the four defaults,
// 5..9 have an empty display name), it cannot be deleted, and the defaults
// are restored from the digit.
//
// Text form (settings and export files): every item is followed by the
// separator U+00B6:
//   BuiltIn=<digit> | Name=<name>, Symbol=<n>, Exp=<days>, then per field
//   Type=<kind> and Prompt=<label>.
// A U+00B6 inside a name or label is written doubled, and a doubled U+00B6
// reads back as one character of the text (items always begin with a letter,
// so a doubled separator never stands between two items). Readers that do not
// know this see the text cut at the separator, nothing worse.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillock {

class CCryptObject;
class CEntry;

class CTemplate {
 public:
  static constexpr char16_t kSeparator = u'\u00B6';
  // Items of the text form are read up to this length.
  static constexpr size_t kMaxItemLength = 1024;

  CTemplate() = default;

  // Appends a field: kinds 0 text, 1 password text, 2 memo, 3 TAN list, 4 URL,
  // 5 file, 6 reference. Returns the field's index, or -1 for other kinds.
  int32_t AddField(int32_t kind, std::u16string_view label);
  // The label as a string-table ID (IDs below 0x10000).
  int32_t AddField(int32_t kind, uint32_t labelStringId);

  // Default digit 1..4: name = the digit, built-in, the default fields.
  // Other digits give a built-in template without fields.
  static std::unique_ptr<CTemplate> CreateDefault(int32_t digit);

  // The digit 1..9 of a built-in template (by flag or by name), 0 otherwise.
  int32_t GetBuiltInDigit() const;
  bool IsBuiltIn() const { return GetBuiltInDigit() != 0; }
  // Built-in: the program's name for the digit; otherwise the name.
  std::u16string GetDisplayName() const;
  // The image of the template in lists (the main window's image list): a
  // built-in template with symbol 0 shows image 10 + digit, a custom icon
  // its resolved image (m_imageIndex), other symbols their entry image.
  int32_t GetListImage() const;

  // Makes a new, unlinked entry (with its key object) take this shape: its
  // data objects are replaced, symbol (custom icon for 9999; symbol 0 when
  // the template has no icon bytes), expiry period and date are set; fields
  // of kinds 5 and 6 make no object.
  void ApplyTo(CEntry& entry) const;
  // The reverse: expiry period, symbol and icon, and one field per data
  // object of kinds 0..6. Name and built-in state are kept.
  void FromEntry(const CEntry& entry);

  std::u16string ToText() const;
  // Replaces this template by the one the text describes; false for an empty
  // text (a text without known items still counts as read).
  bool FromText(std::u16string_view text);

  // A field list equal in kinds and labels, and the same name, symbol,
  // expiry period and icon.
  bool operator==(const CTemplate& other) const;

  std::u16string m_name;
  bool m_builtIn = false;
  int32_t m_symbol = 0;
  int32_t m_expiryPeriod = 0;
  std::vector<int32_t> m_kinds;
  std::vector<std::u16string> m_labels;
  // Icon resource bytes, only for symbol 9999.
  std::vector<uint8_t> m_icon;
  // Index in the template list's image list; -1 = unresolved (not stored).
  int32_t m_imageIndex = -1;
};

// The application's templates (at most kMaxTemplates).
class CTemplateArray {
 public:
  static constexpr size_t kMaxTemplates = 64;

  size_t size() const { return m_templates.size(); }
  bool empty() const { return m_templates.empty(); }
  CTemplate& operator[](size_t i) { return *m_templates[i]; }
  const CTemplate& operator[](size_t i) const { return *m_templates[i]; }
  auto begin() const { return m_templates.begin(); }
  auto end() const { return m_templates.end(); }

  bool CanAdd() const { return m_templates.size() < kMaxTemplates; }
  // Appends; null (the template is dropped) when the array is full — the
  // caller shows TooManyTemplatesMessage().
  CTemplate* Add(std::unique_ptr<CTemplate> tmpl);
  // Deletes the templates at these positions; refused as a whole (false,
  // message CannotDeleteBuiltInMessage()) when one of them is built-in.
  bool Delete(std::vector<size_t> positions, std::u16string* message = nullptr);
  void Clear() { m_templates.clear(); }

  // The position of the template whose display name equals tmpl's exactly,
  // comparing built-in templates only with built-in ones and the others only
  // with the others; -1 when there is none.
  int32_t FindTemplate(const CTemplate& tmpl) const;
  // Appends each default 1..4 the array lacks (by digit).
  void EnsureDefaults();
  // Deletes every template and creates the four defaults.
  void ResetToDefaults();

  // Templates read from the settings; set by LoadTemplates.
  int32_t m_countRead = 0;
  // The defaults were just created because the settings held none.
  bool m_defaultsCreated = false;

 private:
  std::vector<std::unique_ptr<CTemplate>> m_templates;
};

// Adding or editing a template runs the entry editor on a scratch entry: a
// scratch key object (empty password, cipher type 2) and an unlinked entry
// with the template applied, named after its display name.
struct CTemplateScratch {
  CTemplateScratch();
  ~CTemplateScratch();
  std::unique_ptr<CCryptObject> key;
  std::unique_ptr<CEntry> entry;
};
std::unique_ptr<CTemplateScratch> MakeTemplateScratch(const CTemplate& tmpl);
// After the editor closed with OK: FromEntry, and a template that is not
// built-in takes the entry's name.
void TakeTemplateFromScratch(CTemplate& tmpl, const CEntry& entry);

// --- Texts of the templates ---------------------------------------------------------

// The display name of built-in template `digit` (empty for 5..9).
std::u16string BuiltInTemplateName(int32_t digit);
// "Cannot add template. The maximum of 64 templates has been reached."
std::u16string TooManyTemplatesMessage();
// "Cannot delete built-in templates"
std::u16string CannotDeleteBuiltInMessage();
// "Do you want to delete the selected template[||s]?" for count.
std::u16string DeleteTemplatesQuestion(int32_t count);
// "Do you want to delete all existing templates and create default templates?"
std::u16string ResetTemplatesQuestion();

}  // namespace quillock
