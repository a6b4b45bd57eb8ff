#pragma once
// CObjectTextDlg: the small dialogs that put one data object into a list by
// giving it a text ("Quick Access": a menu text, "Learn Mode": a title). A
// check box says whether the object belongs to the list, a field holds the
// text. OK with the box checked and a text stores the text; otherwise the
// object leaves the list (its text is cleared), after a question unless the
// text was a proposal made just before the dialog opened.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

#include "storage/secure_buffer.h"

class QCheckBox;
class QLineEdit;

namespace quillock {

class CObjectTextDlg : public QDialog {
  Q_OBJECT
 public:
  struct Texts {
    uint32_t title;          // caption
    uint32_t addCheck;       // "Add this data object to ..."
    uint32_t label;          // the field's label
    uint32_t askRemove;      // "Do you want to remove this object from ...?"
    const char* objectName;  // "Dlg<number>" for the stored position
  };
  using Getter = std::function<SecureString()>;
  using Setter = std::function<void(std::u16string_view)>;

  CObjectTextDlg(const Texts& texts, Getter get, Setter set, bool proposed,
                 QWidget* parent = nullptr);

  QCheckBox* AddBox() const { return m_add; }
  QLineEdit* TextField() const { return m_text; }

  void accept() override;

 private:
  Texts m_texts;
  Setter m_set;
  bool m_proposed;
  QCheckBox* m_add;
  QLineEdit* m_text;
};

// Proposes a text when the object has none (stored at once), runs the dialog
// (`run` gets whether the text is such a proposal and returns true for OK) and
// takes the proposal back on Cancel. True after OK.
bool RunWithProposal(const CObjectTextDlg::Getter& get, const CObjectTextDlg::Setter& set,
                     const std::u16string& proposal, const std::function<bool(bool proposed)>& run);

}  // namespace quillock
