#pragma once
// AutoFill settings of an entry: CAutoFillData (class "CAutoFillData", schema 2,
// short name "ccaa") with its control checks CAFControl (class "CAFControl",
// schema 2). All texts are protected values of the document's key object.
//
// CAutoFillData record: OBJECT key object, DWORD flags, DWORD action, DWORD
// delay, BYTES name, computer, title, class, application and URL patterns,
// BYTES script (stored form), OBJECT ARRAY of CAFControl.
// CAFControl record: OBJECT key object, DWORD control ID (signed), DWORD
// occurrence (signed), BYTES class name, BYTES expected text.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/crypt_string.h"
#include "storage/object.h"
#include "storage/secure_buffer.h"

namespace quillock {

class CArchive;
class CCryptObject;

// Criteria flags of a setting.
constexpr uint32_t AF_COMPUTER = 0x01;
constexpr uint32_t AF_TITLE = 0x02;
constexpr uint32_t AF_CLASS = 0x04;
constexpr uint32_t AF_APPLICATION = 0x08;
constexpr uint32_t AF_URL = 0x10;

// Actions, in the order of the page's action list.
enum AutoFillAction : uint32_t {
  kAFSelectEntry = 0,
  kAFMessageThenScript = 1,
  kAFStartScript = 2,
  kAFStartScriptAfter = 3,
};

// Marks a data-object placeholder in a stored script: U+0001 and the whole
// identifier in lower-case hexadecimal, at least four digits ("%04x"), so
// eight for the usual identifier whose upper half holds a random part.
constexpr char16_t kPlaceholderMark = u'\x0001';

class CAFControl : public CObject {
  QUILLOCK_DECLARE_SERIAL(CAFControl)
 public:
  CAFControl() = default;
  explicit CAFControl(CCryptObject* key) : m_pCrypt(key) {}

  CCryptObject* GetKeyObject() const { return m_pCrypt; }
  void SetKeyObject(CCryptObject* key) { m_pCrypt = key; }

  int32_t m_controlId = 0;   // 0 = any
  int32_t m_occurrence = 0;  // 0 and 1: the first
  SecureString GetClassName() const;
  void SetClassName(std::u16string_view name);
  SecureString GetText() const;  // expected text (pattern)
  void SetText(std::u16string_view text);

  // All fields including the key reference.
  void CopyFrom(const CAFControl& other);
  // Control ID, occurrence, class name and expected text equal.
  bool Equals(const CAFControl& other) const;
  // Re-encrypts (verified) with newKey; the key reference is unchanged.
  void ReKey(const CCryptObject& newKey);

  void Serialize(CArchive& ar) override;

  const CCryptString& StoredClassName() const { return m_className; }
  const CCryptString& StoredText() const { return m_text; }

 private:
  CCryptObject* m_pCrypt = nullptr;
  CCryptString m_className;
  CCryptString m_text;
};

using CAFControlArray = std::vector<std::unique_ptr<CAFControl>>;

// A data object as the script conversions see it.
struct ScriptObjectRef {
  int32_t id = 0;
  std::u16string name;  // the object's label
};

class CAutoFillData : public CObject {
  QUILLOCK_DECLARE_SERIAL(CAutoFillData)
 public:
  static constexpr uint32_t kDefaultDelay = 3;

  CAutoFillData() = default;
  explicit CAutoFillData(CCryptObject* key) : m_pCrypt(key) {}

  CCryptObject* GetKeyObject() const { return m_pCrypt; }
  // Also re-points the control checks.
  void SetKeyObject(CCryptObject* key);

  uint32_t m_flags = 0;
  uint32_t m_action = kAFSelectEntry;
  uint32_t m_delay = kDefaultDelay;
  CAFControlArray m_controls;

  SecureString GetName() const;
  void SetName(std::u16string_view text);
  SecureString GetComputer() const;
  void SetComputer(std::u16string_view text);
  SecureString GetTitle() const;
  void SetTitle(std::u16string_view text);
  SecureString GetClass() const;
  void SetClass(std::u16string_view text);
  SecureString GetApplication() const;
  void SetApplication(std::u16string_view text);
  SecureString GetUrl() const;
  void SetUrl(std::u16string_view text);
  // The script in stored form (what runs).
  SecureString GetScript() const;
  void SetScript(std::u16string_view storedForm);

  // Display form -> stored form: "{name}" of a data object (name escaped:
  // backslashes doubled, then a backslash before every brace and double
  // quote) becomes its placeholder; other braces pass unchanged.
  void SetScriptFromDisplay(std::u16string_view display,
                            const std::vector<ScriptObjectRef>& objects);
  // Stored form -> display form (convert: placeholders become "{name}").
  SecureString GetScriptForDisplay(const std::vector<ScriptObjectRef>& objects, bool convert) const;
  static std::u16string Placeholder(int32_t id);

  // All fields; the control checks are copied as new objects.
  void CopyFrom(const CAutoFillData& other);
  // Flags, six texts, action, delay, stored script and the control checks in order.
  bool Equals(const CAutoFillData& other) const;
  // Six texts, script, then each control check (verified, CCMPException).
  void ReKey(const CCryptObject& newKey);

  void Serialize(CArchive& ar) override;

  const CCryptString& StoredScript() const { return m_script; }

 private:
  SecureString Get(const CCryptString& value) const;
  void Set(CCryptString& value, std::u16string_view text);

  CCryptObject* m_pCrypt = nullptr;
  CCryptString m_name;
  CCryptString m_computer;
  CCryptString m_title;
  CCryptString m_class;
  CCryptString m_application;
  CCryptString m_url;
  CCryptString m_script;
};

using CAutoFillDataArray = std::vector<std::unique_ptr<CAutoFillData>>;

// A placeholder found in a script: the index of its data object in the list
// given and its length.
struct PlaceholderHit {
  std::size_t object = 0;
  std::size_t length = 0;
};
// The placeholder of one of the objects that begins at text[pos]. Placeholders
// differ in length (four to eight digits) and one can begin like a longer
// one: the longest that fits wins.
std::optional<PlaceholderHit> PlaceholderAt(std::u16string_view text, std::size_t pos,
                                            const std::vector<ScriptObjectRef>& objects);

// Replaces target by copies of source (new objects, same order).
void CopyAutoFillArray(CAutoFillDataArray& target, const CAutoFillDataArray& source);
// The first setting whose name equals name exactly, or null.
CAutoFillData* FindAutoFillByName(const CAutoFillDataArray& settings, std::u16string_view name);

// Registers CAutoFillData and CAFControl with the archive.
void RegisterAutoFillRecordClasses();

}  // namespace quillock
