#pragma once
// PDXControlSet: the general binding set of a dialog. It holds the bindings
// in order, and the ids to hide and to disable when the dialog is attached.
//
//   PDXControlSet set;
//   set.Bind(DXCode(kDXString, kDXCtlEdit), kIdName, &m_name);
//   set.SetRange(kIdName, 1, 80);                 // 1 to 80 characters
//   set.Bind(DXCode(kDXFlag32, kDXCtlCheckBox), kIdHide, &m_flags, 0x4);
//   set.Attach(this); set.LoadControls();
//   ... on OK: if (set.ValidateControls() ) set.StoreControls();
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "shell/binding/dx_control.h"

class QWidget;

namespace quillock {

class PDXControlSet {
 public:
  PDXControlSet() = default;
  PDXControlSet(const PDXControlSet&) = delete;
  PDXControlSet& operator=(const PDXControlSet&) = delete;

  // A binding of `variable` as the code's data type to the control `id`. The
  // extra number is the capacity of a character buffer, the mask of a flag or
  // the date mode. Null (and nothing bound) for a code the tables lack.
  PDXControl* Bind(uint32_t code, int id, void* variable, int32_t extra = -1);
  // A binding with ready-made data (e.g. CDXCryptString).
  PDXControl* BindData(DXControlKind kind, int id, std::unique_ptr<PDXData> data);
  // One more variable edited by the same control.
  bool AddVariable(int id, void* variable);

  // Ranges: numbers for number types, lengths for strings. A slider takes
  // the new range at once.
  void SetRange(int id, int64_t min, int64_t max);
  void SetRange(int id, double min, double max);
  void SetRange(int id, const QString& min, const QString& max);
  void SetLabel(int id, const QString& label);
  void SetLabel(int id, uint32_t stringId);

  // Attaching to the dialog finds the control windows and applies the
  // recorded hide and disable lists.
  void Attach(QWidget* dialog);
  QWidget* Dialog() const { return m_dialog; }

  // id 0 = every binding. Each stops at the first binding that fails.
  bool LoadControls(int id = 0);
  bool ValidateControls(int id = 0);
  bool StoreControls(int id = 0);

  // Before the dialog is attached these only record the id.
  void ShowControl(int id, bool show);
  void DisableControl(int id, bool disable);

  PDXControl* Find(int id) const;
  const std::vector<std::unique_ptr<PDXControl>>& Bindings() const { return m_bindings; }

 private:
  template <class F>
  bool ForEach(int id, F f);

  QWidget* m_dialog = nullptr;
  std::vector<std::unique_ptr<PDXControl>> m_bindings;
  std::vector<int> m_hide;
  std::vector<int> m_disable;
};

}  // namespace quillock
