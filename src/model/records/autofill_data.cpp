/*
 * Implements AutoFill settings and their control checks. Every text is kept encrypted under the
 * record's key object and read or written through records::KeyOrNone. A script converts between a
 * display form with "{name}" references and a stored form with placeholders. CAutoFillData owns
 * its CAFControl objects and copies, compares, re-keys and serializes them after its own fields.
 * Both classes are registered with RegisterAutoFillRecordClasses so an archive can create them by
 * class.
 */
#include "model/records/autofill_data.h"

#include <cstdio>

#include "model/records/record_io.h"

namespace quillock {

QUILLOCK_IMPLEMENT_SERIAL(CAFControl, CObject, 2)
QUILLOCK_IMPLEMENT_SERIAL(CAutoFillData, CObject, 2)

void RegisterAutoFillRecordClasses() {
  RegisterClass(CAutoFillData::ClassInfo());
  RegisterClass(CAFControl::ClassInfo());
}

// --- CAFControl ----------------------------------------------------------------

SecureString CAFControl::GetClassName() const {
  return m_className.GetText(records::KeyOrNone(m_pCrypt));
}
void CAFControl::SetClassName(std::u16string_view name) {
  m_className.SetText(records::KeyOrNone(m_pCrypt), name);
}
SecureString CAFControl::GetText() const {
  return m_text.GetText(records::KeyOrNone(m_pCrypt));
}
void CAFControl::SetText(std::u16string_view text) {
  m_text.SetText(records::KeyOrNone(m_pCrypt), text);
}

// A self-copy returns at once. The encrypted texts are copied as they are, together with the key
// reference, so both copies read under the same key.
void CAFControl::CopyFrom(const CAFControl& other) {
  if (&other == this) return;
  m_pCrypt = other.m_pCrypt;
  m_controlId = other.m_controlId;
  m_occurrence = other.m_occurrence;
  m_className = other.m_className;
  m_text = other.m_text;
}

bool CAFControl::Equals(const CAFControl& other) const {
  // The integer fields are tested first. The texts are compared through records::SameText, each
  // side with its own key.
  return m_controlId == other.m_controlId && m_occurrence == other.m_occurrence &&
         records::SameText(m_className, m_pCrypt, other.m_className, other.m_pCrypt) &&
         records::SameText(m_text, m_pCrypt, other.m_text, other.m_pCrypt);
}

// Moves both texts from m_pCrypt to newKey; m_pCrypt keeps pointing at the old key object.
void CAFControl::ReKey(const CCryptObject& newKey) {
  records::ReKeyText(m_className, m_pCrypt, newKey);
  records::ReKeyText(m_text, m_pCrypt, newKey);
}

void CAFControl::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteObject(m_pCrypt);
  } else {
    ar.GetObjectSchema();
    m_pCrypt = records::ReadKeyObject(ar);
  }
  // Storing and loading share one field order after the key: control ID, occurrence, class name,
  // then expected text.
  ar.XferInt32(m_controlId);
  ar.XferInt32(m_occurrence);
  m_className.Serialize(ar);
  m_text.Serialize(ar);
}

// --- CAutoFillData -------------------------------------------------------------------

void CAutoFillData::SetKeyObject(CCryptObject* key) {
  m_pCrypt = key;
  // The controls get the same key, so their texts stay under the setting's key object.
  for (auto& control : m_controls) control->SetKeyObject(key);
}

SecureString CAutoFillData::Get(const CCryptString& value) const {
  return value.GetText(records::KeyOrNone(m_pCrypt));
}
void CAutoFillData::Set(CCryptString& value, std::u16string_view text) {
  value.SetText(records::KeyOrNone(m_pCrypt), text);
}

SecureString CAutoFillData::GetName() const {
  return Get(m_name);
}
void CAutoFillData::SetName(std::u16string_view text) {
  Set(m_name, text);
}
SecureString CAutoFillData::GetComputer() const {
  return Get(m_computer);
}
void CAutoFillData::SetComputer(std::u16string_view text) {
  Set(m_computer, text);
}
SecureString CAutoFillData::GetTitle() const {
  return Get(m_title);
}
void CAutoFillData::SetTitle(std::u16string_view text) {
  Set(m_title, text);
}
SecureString CAutoFillData::GetClass() const {
  return Get(m_class);
}
void CAutoFillData::SetClass(std::u16string_view text) {
  Set(m_class, text);
}
SecureString CAutoFillData::GetApplication() const {
  return Get(m_application);
}
void CAutoFillData::SetApplication(std::u16string_view text) {
  Set(m_application, text);
}
SecureString CAutoFillData::GetUrl() const {
  return Get(m_url);
}
void CAutoFillData::SetUrl(std::u16string_view text) {
  Set(m_url, text);
}
SecureString CAutoFillData::GetScript() const {
  return Get(m_script);
}
void CAutoFillData::SetScript(std::u16string_view storedForm) {
  Set(m_script, storedForm);
}

std::u16string CAutoFillData::Placeholder(int32_t id) {
  char digits[16];
  // Lower-case hex with at least four digits: id 42 gives "002a" and 0x1234ABCD gives "1234abcd".
  // A negative id, cast to unsigned, gives eight digits. The buffer holds eight digits plus the
  // terminator.
  std::snprintf(digits, sizeof digits, "%04x", static_cast<unsigned>(id));
  std::u16string text(1, kPlaceholderMark);
  // The ASCII digits widen one to one into UTF-16 after the mark.
  for (const char* p = digits; *p; ++p) text.push_back(static_cast<char16_t>(*p));
  return text;
}

namespace {

// Backslashes doubled first, then a backslash before every brace and double quote.
std::u16string EscapeName(std::u16string_view name) {
  std::u16string escaped;
  // Example: a name a{b becomes a\{b, and c\d becomes c\\d.
  for (char16_t c : name) {
    if (c == u'\\') {
      escaped += u"\\\\";
    } else if (c == u'{' || c == u'}' || c == u'"') {
      escaped += u'\\';
      escaped += c;
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace

void CAutoFillData::SetScriptFromDisplay(std::u16string_view display,
                                         const std::vector<ScriptObjectRef>& objects) {
  std::vector<std::u16string> references;
  references.reserve(objects.size());
  // Each reference is built once up front; for example, object "PIN" gives "{PIN}".
  for (const auto& object : objects) references.push_back(u"{" + EscapeName(object.name) + u"}");

  SecureString stored;
  size_t i = 0;
  for (;;) {
    const size_t brace = display.find(u'{', i);
    if (brace == std::u16string_view::npos) {
      stored += display.substr(i);
      break;
    }
    stored += display.substr(i, brace - i);
    size_t next = brace + 1;
    bool matched = false;
    // At each brace the objects are tried in list order, and the first whose whole reference
    // begins there wins. For example, "a{PIN}b" with PIN id 42 becomes "a", then U+0001 "002a",
    // then "b".
    for (size_t k = 0; k < objects.size() && !matched; ++k) {
      if (display.substr(brace, references[k].size()) == references[k]) {
        stored += Placeholder(objects[k].id);
        next = brace + references[k].size();
        matched = true;
      }
    }
    // An unmatched brace is kept and scanning resumes just after it, so "{{PIN}" keeps the first
    // brace and converts the second.
    if (!matched) stored += u'{';
    i = next;
  }
  SetScript(stored);
}

SecureString CAutoFillData::GetScriptForDisplay(const std::vector<ScriptObjectRef>& objects,
                                                bool convert) const {
  SecureString script = GetScript();
  // Without conversion or without objects, the stored form is returned as it is, placeholders
  // included.
  if (!convert || objects.empty()) return script;
  // One pass: a name put in never takes part in the search again.
  SecureString shown;
  const std::u16string_view view = script.view();
  std::size_t copied = 0;
  for (std::size_t mark = view.find(kPlaceholderMark); mark != std::u16string_view::npos;
       mark = view.find(kPlaceholderMark, mark + 1)) {
    const std::optional<PlaceholderHit> hit = PlaceholderAt(view, mark, objects);
    // A mark that begins no known placeholder stays in place and is copied later with the text
    // around it.
    if (!hit) continue;
    shown += view.substr(copied, mark - copied);
    shown += u"{";
    shown += objects[hit->object].name;
    shown += u"}";
    copied = mark + hit->length;
    // The next find starts at mark + 1, which equals copied, just past the consumed placeholder
    // digits.
    mark = copied - 1;
  }
  shown += view.substr(copied);
  return shown;
}

std::optional<PlaceholderHit> PlaceholderAt(std::u16string_view text, std::size_t pos,
                                            const std::vector<ScriptObjectRef>& objects) {
  // A position past the end, or one not on the mark, gives no hit.
  if (pos >= text.size() || text[pos] != kPlaceholderMark) return std::nullopt;
  std::optional<PlaceholderHit> best;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const std::u16string placeholder = CAutoFillData::Placeholder(objects[i].id);
    if (text.substr(pos, placeholder.size()) != placeholder) continue;
    // Only a strictly longer match replaces the current best, so on equal length the earlier
    // object stays. For example, text U+0001 "002a0001" matches both id 0x2A ("002a") and id
    // 0x002A0001; the eight-digit one wins.
    if (!best || placeholder.size() > best->length) best = PlaceholderHit{i, placeholder.size()};
  }
  return best;
}

void CAutoFillData::CopyFrom(const CAutoFillData& other) {
  if (&other == this) return;
  m_pCrypt = other.m_pCrypt;
  m_flags = other.m_flags;
  m_action = other.m_action;
  m_delay = other.m_delay;
  m_name = other.m_name;
  m_computer = other.m_computer;
  m_title = other.m_title;
  m_class = other.m_class;
  m_application = other.m_application;
  m_url = other.m_url;
  m_script = other.m_script;
  // The old controls are released first. Each copy is a new CAFControl filled by CopyFrom, kept in
  // the source's order.
  m_controls.clear();
  for (const auto& control : other.m_controls) {
    auto copy = std::make_unique<CAFControl>();
    copy->CopyFrom(*control);
    m_controls.push_back(std::move(copy));
  }
}

bool CAutoFillData::Equals(const CAutoFillData& other) const {
  const auto same = [&](const CCryptString& a, const CCryptString& b) {
    return records::SameText(a, m_pCrypt, b, other.m_pCrypt);
  };
  // Checks the scalars, then the seven texts, then the control count. Controls are compared
  // pairwise, in order, only when the counts match.
  if (m_flags != other.m_flags || m_action != other.m_action || m_delay != other.m_delay ||
      !same(m_name, other.m_name) || !same(m_computer, other.m_computer) ||
      !same(m_title, other.m_title) || !same(m_class, other.m_class) ||
      !same(m_application, other.m_application) || !same(m_url, other.m_url) ||
      !same(m_script, other.m_script) || m_controls.size() != other.m_controls.size()) {
    return false;
  }
  for (size_t i = 0; i < m_controls.size(); ++i) {
    if (!m_controls[i]->Equals(*other.m_controls[i])) return false;
  }
  return true;
}

void CAutoFillData::ReKey(const CCryptObject& newKey) {
  for (CCryptString* value :
       {&m_name, &m_computer, &m_title, &m_class, &m_application, &m_url, &m_script}) {
    // Each of the seven texts moves from m_pCrypt to newKey, and then each control re-keys itself;
    // m_pCrypt is unchanged.
    records::ReKeyText(*value, m_pCrypt, newKey);
  }
  for (auto& control : m_controls) control->ReKey(newKey);
}

void CAutoFillData::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteObject(m_pCrypt);
  } else {
    ar.GetObjectSchema();
    m_pCrypt = records::ReadKeyObject(ar);
  }
  // This order is the record layout: flags, action, delay, the seven texts, then the control
  // array.
  ar.XferDword(m_flags);
  ar.XferDword(m_action);
  ar.XferDword(m_delay);
  for (CCryptString* value :
       {&m_name, &m_computer, &m_title, &m_class, &m_application, &m_url, &m_script}) {
    value->Serialize(ar);
  }
  if (ar.IsStoring()) {
    ar.WriteObjectArray(m_controls);
  } else {
    // Loading replaces the whole control list with the objects read.
    m_controls = ar.ReadObjectArray<CAFControl>();
  }
}

void CopyAutoFillArray(CAutoFillDataArray& target, const CAutoFillDataArray& source) {
  // Self-assignment returns without copying.
  if (&target == &source) return;
  CAutoFillDataArray copies;
  copies.reserve(source.size());
  for (const auto& setting : source) {
    auto copy = std::make_unique<CAutoFillData>();
    copy->CopyFrom(*setting);
    copies.push_back(std::move(copy));
  }
  // Copies are built aside and moved in at the end, so target is replaced only once every copy
  // exists.
  target = std::move(copies);
}

CAutoFillData* FindAutoFillByName(const CAutoFillDataArray& settings, std::u16string_view name) {
  for (const auto& setting : settings) {
    // Each name is decrypted for the comparison; the first exact match in array order is returned.
    if (setting->GetName() == name) return setting.get();
  }
  return nullptr;
}

}  // namespace quillock
