#pragma once
// CAFWizard ("AutoFill Wizard"): makes one AutoFill setting in five pages.
// 1: the finder tool defines the target window; 2: the way of writing (the
// recommended one preselected); 3a: up to six keystroke steps, or 3b: the
// entry's fields assigned to the window's edit fields and a button; 4: done.
// On Finish the setting is named "Settings" and starts its script after a
// message (action 1); the caller adds it to the entry.
#include <QTreeWidget>
#include <QWizard>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "autofill/window_info.h"
#include "autofill/wizard_script.h"

class QComboBox;
class QLabel;

namespace quillock {

class CWindowFinderTool;

// The rows of page 3b: the entry's fields, then "Click Button"; the finder
// symbol at the left of a row starts a drag onto the target window's edit
// fields (or, for the button row, its buttons).
class CAssignFieldListBox : public QTreeWidget {
  Q_OBJECT
 public:
  CAssignFieldListBox(platform::Desktop& desktop, QWidget* parent = nullptr);

  // Lists the entry's fields (keeping assignments of fields still there)
  // and the target's controls.
  void Rebuild(const CEntry& entry, WindowHandle target);
  // Drag of a row's finder: begin, move (desktop pixels), end.
  void BeginAssign(int row);
  void MoveAssign(const QPoint& desktopPos);
  void EndAssign(bool cancel);
  // Assigns a control directly (as a drop on it would).
  bool Assign(int row, WindowHandle control);

  int ActiveRow() const { return m_active; }
  int ButtonRow() const { return static_cast<int>(m_fields.size()); }
  std::vector<FieldAssignment> Fields() const;
  std::u16string ButtonReference() const { return m_button; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ShowRows();
  std::optional<std::u16string> ReferenceOf(int row, WindowHandle control) const;

  platform::Desktop& m_desktop;
  std::vector<FieldAssignment> m_fields;
  std::u16string m_button;
  std::vector<std::u16string> m_editReferences;
  std::vector<WindowHandle> m_editHandles;
  std::vector<std::u16string> m_buttonReferences;
  std::vector<WindowHandle> m_buttonHandles;
  int m_active = -1;
  CWindowFinderTool* m_finder;  // not shown: it follows the rows' drags
};

class CAFWizard : public QWizard {
  Q_OBJECT
 public:
  enum PageId { kPageTarget = 1, kPageMode = 2, kPageKeys = 3, kPageFields = 4, kPageDone = 5 };

  // setting: freshly made with the document's key object; entry: the one
  // whose fields are offered.
  CAFWizard(platform::Desktop& desktop, CAutoFillData& setting, const CEntry& entry,
            QWidget* parent = nullptr);
  ~CAFWizard() override;

  CAutoFillData& Setting() { return m_setting; }
  const CEntry& Entry() const { return m_entry; }
  platform::Desktop& GetDesktop() { return m_desktop; }
  int Mode() const { return m_mode; }
  void SetMode(int mode) { m_mode = mode; }
  // The target window (none until page 1 defined it).
  CWindowInfo* Target() { return m_target.get(); }
  // Page 1: the window the finder was dropped on; false when it is gone.
  bool DefineTarget(WindowHandle window);

  CWindowFinderTool* FinderTool() const;
  QComboBox* ModeList() const;
  QComboBox* StepList(int step) const;
  CAssignFieldListBox* AssignList() const;

  int nextId() const override;

 protected:
  void done(int result) override;

 private:
  platform::Desktop& m_desktop;
  CAutoFillData& m_setting;
  const CEntry& m_entry;
  std::unique_ptr<CWindowInfo> m_target;
  int m_mode = kWizardEditFields;
};

}  // namespace quillock
