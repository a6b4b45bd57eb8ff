#pragma once
// CDataView: one entry's data objects with their action buttons, as the
// right pane of the main window and the compact window show them. With no
// entry, or for an empty folder, it shows a message with links to create
// entries instead.
//
// Every action goes through the object (CDataObject::DoAction with the
// view's action host) and returns result bits, which the document carries
// out (CMainDoc::ApplyActionResult: delete the object, keep a copy of the
// old value, touch the entry, restart its expiry); the view redraws.
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "model/data_object.h"
#include "model/file_time.h"
#include "shell/entryview/object_icons.h"

class QAbstractButton;
class QLabel;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace quillock {

class CActionHost;
class CEntry;
class CMainDoc;
class CSingleText;

class CDataView : public QWidget {
  Q_OBJECT
 public:
  explicit CDataView(QWidget* parent = nullptr);
  ~CDataView() override;

  // Shows the entry (null: the empty view). A folder shows its children as
  // links when it has any, else the empty-folder message.
  void ShowEntry(CMainDoc* doc, CEntry* entry, bool compact = false);
  // Rebuilds the rows from the entry shown (after outside changes).
  void Refresh();
  CMainDoc* Document() const { return m_doc; }
  CEntry* Entry() const { return m_entry; }
  bool IsCompact() const { return m_compact; }

  // The templates offered by the empty view (link n runs command 9000 + n).
  struct TemplateLink {
    QIcon icon;
    QString name;
  };
  void SetTemplates(std::vector<TemplateLink> templates);

  // Marks the row of `object` as the place of a search match and scrolls it
  // into view; null removes the mark. Showing another entry removes it too.
  void HighlightObject(const CDataObject* object);
  // The marked row, -1 when none.
  int HighlightedRow() const;

  // Runs an action of the object in row `row` and applies its result.
  void RunAction(int row, int32_t action);
  // Checks every shown object for changes of its state (an expired reveal, a
  // used TAN); runs every 250 ms.
  void Tick(FileTime now = NowFileTime());

  // The reveal rule of a "Display as password" text: hidden -> shown for 5
  // seconds; clicked again while more than 4 seconds are left -> shown until
  // switched off (30 days after the first reveal); otherwise hidden.
  static FileTime NextDisplayUntil(FileTime until, bool shown, FileTime now);
  static constexpr FileTime kRevealTicks = 5 * kFileTimeTicksPerSecond;
  static constexpr FileTime kRevealTwiceWindow = 4 * kFileTimeTicksPerSecond;
  static constexpr FileTime kRevealLongTicks = 30 * kFileTimeTicksPerDay;

  // What the view shows (tests, accessibility).
  int RowCount() const { return static_cast<int>(m_rows.size()); }
  CDataObject* RowObject(int row) const;
  QWidget* RowWidget(int row) const;
  QString LabelText(int row) const;
  QString ValueText(int row) const;
  QAbstractButton* ActionButton(int row, int32_t action) const;
  QString MessageText() const;
  int LabelColumnWidth() const { return m_labelWidth; }

  // The copy routine of the main view: see CActionHost::SetClipboardHandler.
  // SHIFT-drag: sets the text of another program's text field at a screen
  // position; false when there is no such field there.
  using ShiftDropHandler = std::function<bool(const QPoint& globalPos, const SecureString& text)>;
  static void SetShiftDropHandler(ShiftDropHandler handler);
  // SHIFT-drag: whether a drop at the screen position would reach such a
  // field (the cursor shows that it would).
  using ShiftHoverHandler = std::function<bool(const QPoint& globalPos)>;
  static void SetShiftHoverHandler(ShiftHoverHandler handler);

 signals:
  // The document was changed by an action (it is already marked modified).
  void dataChanged();
  void selectEntryRequested(int32_t entryId);
  void editEntryRequested(int32_t entryId);
  // A link of the empty view: 9000 + n, 32775 "Empty Entry", 32787 "New Folder".
  void commandRequested(int commandId);
  // Automatic locking waits while a drag runs.
  void dragStarted();
  void dragFinished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Row {
    CDataObject* object = nullptr;
    QWidget* widget = nullptr;
    QLabel* label = nullptr;
    QLabel* value = nullptr;
    std::vector<std::pair<int32_t, QToolButton*>> buttons;
    int32_t state = 0;
    QString shownText;
  };

  void Clear();
  // Whether the rows still show the entry's visible objects.
  bool RowsCurrent() const;
  void BuildRows();
  void BuildMessage();
  void BuildFolderList();
  void UpdateRow(Row& row, FileTime now);
  void MarkRow(Row& row, bool marked);
  QString DisplayText(const CDataObject& object, FileTime now) const;
  void Reveal(int row);
  void StartDrag(int row, int32_t action, bool shift);
  void ShiftDrag(const SecureString& text);
  int RowOfButton(QObject* button) const;

  CMainDoc* m_doc = nullptr;
  CEntry* m_entry = nullptr;
  bool m_compact = false;
  const CDataObject* m_highlighted = nullptr;
  std::vector<TemplateLink> m_templates;
  std::vector<Row> m_rows;
  QScrollArea* m_scroll;
  QWidget* m_content = nullptr;
  QLabel* m_message = nullptr;
  QTimer* m_timer;
  int m_labelWidth = 100;
  std::unique_ptr<CActionHost> m_host;
  QPoint m_pressPos;
  QPointer<QToolButton> m_pressButton;
};

// The name of a data-object kind (its picture: object_icons.h).
QString DataKindName(int32_t kind);

}  // namespace quillock
