#pragma once
// CDXCryptString: binds an edit field to a protected text of one or several
// data objects (their label, value, quick-access text or learn title) under
// the document's key object. The field shows the decrypted text when every
// bound text is equal in its protected form, and no value otherwise;
// storing protects the field's text into each bound object. Checked like the
// string types (length range).
#include <memory>

#include "shell/binding/dx_data.h"

namespace quillock {

class CDataObject;

class CDXCryptString : public PDXData {
 public:
  enum class Field { Label, Value, QuickAccess, LearnTitle };

  // trimColons: trailing colons are removed before storing (labels).
  explicit CDXCryptString(Field field, bool trimColons = false);
  // The objects are the bound variables; the value field needs objects that
  // hold a value (texts, memos, URLs, messages), others are skipped.
  void AddObject(CDataObject* object) { AddVariable(object); }

  DXValue ToText() const override;

  // Ready for PDXControlSet::BindData.
  static std::unique_ptr<CDXCryptString> Make(Field field, CDataObject* object,
                                              bool trimColons = false);

 protected:
  QString VariableToText(const void* variable) const override;
  void TextToVariable(const QString& text, void* variable) const override;

 private:
  Field m_field;
  bool m_trimColons;
};

}  // namespace quillock
