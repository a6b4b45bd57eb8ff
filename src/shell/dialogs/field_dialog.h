#pragma once
// The field dialogs behind the data view's edit button: "Edit Text Field /
// Password" (single-line texts), "Edit Memo Field" and "Edit URL". They
// edit the object itself and return the result bits of an action
// (kActionResult..., model/data_object.h).
#include <memory>

#include "model/data_object.h"
#include "shell/binding/dx_dialog.h"

class QCheckBox;
class QPushButton;

namespace quillock {

class CProtectedEdit;

class CFieldDlg : public PDX2Dialog {
  Q_OBJECT
 public:
  // Control ids of the three templates.
  enum : int {
    kIdTextLabel = 1259,
    kIdTextValue = 1005,
    kIdGenerate = 3,
    kIdHideText = 1179,
    kIdKeepCopy = 1288,
    kIdDelete = 1250,
    kIdMemoLabel = 1261,
    kIdMemoValue = 1260,
    kIdUrlLabel = 1263,
    kIdUrlValue = 1262,
  };

  // For single-line texts, memos and URLs.
  explicit CFieldDlg(CDataObject& object, QWidget* parent = nullptr);
  ~CFieldDlg() override;

  // After the dialog ended: 0 (cancelled), kActionResultDeleteObject or
  // kActionResultChanged, plus kActionResultKeepCopy when a copy of the old
  // value was kept.
  int32_t ResultFlags() const { return m_flags; }
  // Whether OK was pressed with "Keep a copy of the current text/password." checked.
  bool KeepCopyChosen() const { return m_keepChosen; }

  QWidget* ValueField() const { return m_valueWidget; }
  QCheckBox* KeepCopyBox() const { return m_keepCopy; }
  QCheckBox* HideTextBox() const { return m_hideText; }
  QPushButton* GenerateButton() const { return m_generate; }
  QPushButton* DeleteButton() const { return m_delete; }

 protected:
  void OnInitDialog() override;
  void AfterStore(int id) override;
  void done(int result) override;

 private:
  void ValueEdited();
  void Generate();
  void AskDelete();

  CDataObject& m_object;
  int m_kind;
  QWidget* m_valueWidget = nullptr;
  CProtectedEdit* m_protected = nullptr;
  QCheckBox* m_hideText = nullptr;
  QCheckBox* m_keepCopy = nullptr;
  QPushButton* m_generate = nullptr;
  QPushButton* m_delete = nullptr;
  uint8_t m_password = 0;
  bool m_valueChanged = false;
  bool m_keepChosen = false;
  int32_t m_flags = 0;
};

// Runs the field dialog for an object; returns its result bits (with
// kActionResultKeepCopy, *keptCopy holds the object as it was before).
int32_t EditField(CDataObject& object, QWidget* parent, std::unique_ptr<CDataObject>* keptCopy);

}  // namespace quillock
