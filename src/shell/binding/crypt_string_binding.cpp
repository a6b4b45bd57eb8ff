/*
 * Reads and writes one of four texts of the bound data objects through PDXData's per-variable
 * hooks. ToText first compares every object's bytes from ProtectedForm, so a selection of several
 * objects shows a text only when all agree; VariableToText then reads the text of the first object
 * alone. TextToVariable writes the edited text into an object through the setter of the chosen
 * field, without trailing colons when asked.
 */
#include "shell/binding/crypt_string_binding.h"

#include "model/data_object.h"
#include "model/text_objects.h"
#include "storage/crypt_object.h"

namespace quillock {

namespace {

// The protected form of the bound text, for the "all equal" test.
std::vector<uint8_t> ProtectedForm(const CDataObject& object, CDXCryptString::Field field) {
  switch (field) {
    case CDXCryptString::Field::Label:
      // Labels are compared by their Encrypted() bytes rather than by reading their text.
      return object.GetLabelBytes().Encrypted();
    case CDXCryptString::Field::Value:
      if (const auto* value = dynamic_cast<const CValueObject*>(&object)) {
        return value->GetValueBytes().Encrypted();
      }
      // An object that holds no value yields empty bytes: it matches another such object, and
      // differs from an empty real value only if that value's encrypted form is not empty.
      return {};
    default: {
      // Quick-access texts and learn titles are compared by their text.
      const SecureString text = field == CDXCryptString::Field::QuickAccess
                                    ? object.GetQuickAccessText()
                                    : object.GetLearnTitle();
      const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
      // Two bytes per UTF-16 unit: a three-character title gives six bytes.
      return std::vector<uint8_t>(bytes, bytes + text.size() * sizeof(char16_t));
    }
  }
}

}  // namespace

CDXCryptString::CDXCryptString(Field field, bool trimColons)
    : PDXData(DXCode(kDXSubclassString, kDXCtlEdit), -1),
      m_field(field),
      m_trimColons(trimColons) {}

std::unique_ptr<CDXCryptString> CDXCryptString::Make(Field field, CDataObject* object,
                                                     bool trimColons) {
  auto data = std::make_unique<CDXCryptString>(field, trimColons);
  data->AddObject(object);
  return data;
}

DXValue CDXCryptString::ToText() const {
  // No bound objects: the field shows no value.
  if (m_variables.empty()) return DXValue::None();
  const auto* first = static_cast<const CDataObject*>(m_variables.front());
  const std::vector<uint8_t> form = ProtectedForm(*first, m_field);
  // The first object is the reference; any mismatch returns no value at once, and a single object
  // always passes.
  for (size_t i = 1; i < m_variables.size(); ++i) {
    if (ProtectedForm(*static_cast<const CDataObject*>(m_variables[i]), m_field) != form) {
      return DXValue::None();
    }
  }
  return DXValue::Of(VariableToText(first));
}

QString CDXCryptString::VariableToText(const void* variable) const {
  const auto& object = *static_cast<const CDataObject*>(variable);
  SecureString text;
  switch (m_field) {
    case Field::Label:
      text = object.GetLabel();
      break;
    case Field::Value:
      text = object.GetValue();
      break;
    case Field::QuickAccess:
      text = object.GetQuickAccessText();
      break;
    case Field::LearnTitle:
      text = object.GetLearnTitle();
      break;
  }
  // The length is the count of UTF-16 units, read as QChar.
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

void CDXCryptString::TextToVariable(const QString& text, void* variable) const {
  auto& object = *static_cast<CDataObject*>(variable);
  QString stored = text;
  // Only trailing colons go: "Name::" is stored as "Name", and "a:b" stays.
  if (m_trimColons) {
    while (stored.endsWith(u':')) stored.chop(1);
  }
  // The view points into stored's buffer, which lives until the end of this function, after every
  // setter has run.
  const std::u16string_view view(reinterpret_cast<const char16_t*>(stored.utf16()),
                                 static_cast<size_t>(stored.size()));
  switch (m_field) {
    case Field::Label:
      object.SetLabel(view);
      break;
    case Field::Value:
      // Objects without a value field are skipped without a message.
      if (auto* value = dynamic_cast<CValueObject*>(&object)) value->SetValue(view);
      break;
    case Field::QuickAccess:
      object.SetQuickAccessText(view);
      break;
    case Field::LearnTitle:
      object.SetLearnTitle(view);
      break;
  }
}

}  // namespace quillock
