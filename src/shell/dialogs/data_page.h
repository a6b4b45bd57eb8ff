#pragma once
// CDataPage: the "Data" page of the entry editor. One row per data object of
// the entry being edited (a copy of the stored entry): the kind symbol, the
// label, the value, quick-access and learn-mode buttons, Move Up, Move Down
// and More. New objects are added from the kind symbols at the top (click:
// append; drag onto a row: insert there); rows are reordered with the
// buttons or by dragging a row's kind symbol.
//
// Labels and values are bound to the objects with the binding framework;
// they are stored into the copy before every change of the rows and when
// the editor stores the entry.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/binding/dx_control_set.h"

class QAbstractButton;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QScrollArea;
class QShortcut;
class QToolButton;

namespace quillock {

class CActionHost;
class CDataObject;
class CEntry;
class CMainDoc;

class CDataPage : public QWidget {
  Q_OBJECT
 public:
  // The kinds offered for new objects, in the order of the symbols.
  static constexpr int32_t kNewKinds[] = {0, 1, 2, 3, 4, 5, 6};

  // entry: the editor's working copy. folder: where the entry lives (for
  // the proposed quick-access texts and learn titles). readOnly: display only.
  CDataPage(CMainDoc* doc, CEntry& entry, bool readOnly, QWidget* parent = nullptr);
  ~CDataPage() override;

  void SetFolder(const CEntry* folder) { m_folder = folder; }
  // The entry name as currently typed in the editor.
  void SetNameProvider(std::function<std::u16string()> provider) { m_name = std::move(provider); }

  // Rebuilds the rows from the entry (the rows' edits must be stored first).
  void Rebuild();
  // Checks and stores the rows' fields into the objects.
  bool Validate();
  void Store();

  // Row operations (each stores the fields first and rebuilds the rows).
  // position -1 appends. False when nothing was added (e.g. no file chosen).
  bool AddObject(int32_t kind, int position = -1);
  void MoveObject(int from, int to);
  // Asks "Do you want to delete the selected object?" first.
  bool DeleteObject(int row);
  // Replaces the object by a new one of another kind with its label and value.
  void ConvertObject(int row, int32_t kind);
  // Opens the "More" popup of a row.
  void ShowMore(int row);

  int RowCount() const { return static_cast<int>(m_rows.size()); }
  CDataObject* RowObject(int row) const;
  enum class Button { Kind, QuickAccess, Learn, Reveal, Up, Down, More, EditTans };
  QAbstractButton* RowButton(int row, Button button) const;
  QLineEdit* LabelField(int row) const;
  QWidget* ValueField(int row) const;
  QToolButton* NewKindButton(int32_t kind) const;

  // The kinds an object can be converted to ("Type:" of the More popup).
  static std::vector<int32_t> ConvertibleKinds(int32_t kind);
  // The proposals for a quick-access text and a learn title.
  std::u16string ProposedQuickAccessText(const CDataObject& object) const;
  std::u16string ProposedLearnTitle(const CDataObject& object) const;

 signals:
  // Something on the page was changed by the user.
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Row {
    CDataObject* object = nullptr;
    QToolButton* kind = nullptr;
    QLineEdit* label = nullptr;
    QWidget* value = nullptr;
    QToolButton* quickAccess = nullptr;
    QToolButton* learn = nullptr;
    QToolButton* reveal = nullptr;
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;
    QToolButton* more = nullptr;
    QAbstractButton* editTans = nullptr;
    QComboBox* refEntry = nullptr;
    QComboBox* refObject = nullptr;
  };

  void BuildRow(int index, CDataObject* object);
  // Alt+letter for each row's field, a letter of its label that the editor
  // does not use yet.
  void AssignRowShortcuts();
  void ToggleQuickAccess(int row);
  void ToggleLearn(int row);
  void MoveWithButton(int row, int delta, bool up);
  void FillReferenceObjects(Row& row, int32_t entryId, int32_t objectId);
  // The folder's path with a closing backslash (empty for the root): the
  // start of the proposed texts.
  std::u16string FolderPrefix() const;
  int RowAt(const QPoint& contentPos) const;
  int RowOf(QObject* widget) const;

  CMainDoc* m_doc;
  CEntry& m_entry;
  bool m_readOnly;
  const CEntry* m_folder = nullptr;
  std::function<std::u16string()> m_name;
  std::unique_ptr<CActionHost> m_host;
  std::vector<Row> m_rows;
  std::vector<QShortcut*> m_rowShortcuts;
  std::vector<QToolButton*> m_newKinds;
  QScrollArea* m_scroll;
  QWidget* m_content = nullptr;
  QGridLayout* m_grid = nullptr;
  std::unique_ptr<PDXControlSet> m_set;
  QPoint m_pressPos;
  QObject* m_pressed = nullptr;
};

}  // namespace quillock
