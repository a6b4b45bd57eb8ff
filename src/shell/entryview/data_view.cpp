/*
 * Shows one entry's visible data objects as rows of icon, label, value and action buttons, or
 * links to a folder's children, or else a message with creation links. Refresh clears and rebuilds
 * the whole content widget; m_rows follows the order of the entry's visible objects, which
 * RowsCurrent checks. A 250 ms timer updates shown values, ends passed password reveals and
 * rebuilds when the objects were replaced. Clicked buttons go through RunAction and the
 * CActionHost, which has the document apply the result; drag buttons are watched by the event
 * filter and start a QDrag or a Shift capture.
 */
#include "shell/entryview/data_view.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QDrag>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/format.h"
#include "model/entry.h"
#include "model/file_object.h"
#include "model/main_doc.h"
#include "model/records/file_record.h"
#include "model/ref_object.h"
#include "model/string_ids.h"
#include "model/text_objects.h"
#include "shell/common/drag_formats.h"
#include "shell/common/images.h"
#include "shell/common/qt_text.h"
#include "shell/dialogs/dialog_hooks.h"
#include "shell/entryview/action_host.h"
#include "shell/entryview/file_actions.h"

namespace quillock {

namespace {

constexpr uint32_t kIdTill = 20230;   // " (till %1)"
constexpr uint32_t kIdBytes = 20155;  // " Bytes"
constexpr uint32_t kIdRevealOff = 20224;
constexpr int kEmptyEntryCommand = 32775;
constexpr int kNewFolderCommand = 32787;
constexpr int kFirstTemplateCommand = 9000;
// Dragged text is cut to this many characters before it goes into the drag data.
constexpr int kMaxDragCharacters = 1024;
constexpr int kTimerMs = 250;
// Dynamic property holding a button's action, read back when a drag starts from that button.
const char kActionProperty[] = "quillockAction";

// Texts of the view (read each time: the language can change while it shows).
QString NoEntriesText() {
  return LoadQString(21991);  // "This folder does not contain entries or subfolders.\n"
}
QString AddNewText() {
  return LoadQString(21992);  // "Add new..."
}
QString MissingReferenceText() {
  return LoadQString(21993);  // "Referenced entry does not exist."
}
// A masked password: a fixed number of circles, whatever its length.
const QString& MaskText() {
  static const QString text(8, QChar(0x25CF));
  return text;
}

// One process-wide handler for the Shift drop, shared by all views; while it is empty a Shift drop
// does nothing.
CDataView::ShiftDropHandler& ShiftDrop() {
  static CDataView::ShiftDropHandler handler;
  return handler;
}

// Tells whether a screen point lies over a text field of another program; while it is empty the
// cursor stays "no" during a Shift drag.
CDataView::ShiftHoverHandler& ShiftHover() {
  static CDataView::ShiftHoverHandler handler;
  return handler;
}

constexpr int kRowSpacing = 4;

// These actions start by dragging their button, so their buttons get the event filter instead of a
// click handler.
bool IsDragAction(int32_t action) {
  return action == kActionDrag || action == kActionDragFile;
}

// The object whose display state a row shows: a reference shows its target.
CSingleText* PasswordText(CDataObject* object) {
  if (auto* reference = dynamic_cast<CRefObject*>(object)) object = reference->ResolveTarget();
  auto* text = dynamic_cast<CSingleText*>(object);
  return text && text->IsPassword() ? text : nullptr;
}

// Offers a stored file to the drop target: the copy is written only when the
// target asks for it, into a private temporary folder.
class FileDragData : public QMimeData {
 public:
  explicit FileDragData(const CFileRecord& file) : m_file(file) {}
  // The URI list is announced here without writing anything, so the file is written only if a
  // target asks for it in retrieveData.
  QStringList formats() const override {
    QStringList list = QMimeData::formats();
    list << QStringLiteral("text/uri-list");
    return list;
  }

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
    if (mimeType == QLatin1String("text/uri-list")) {
      // The flag is set before writing, so a failed write is not retried and later requests get
      // the empty result.
      if (!m_written) {
        m_written = true;
        if (std::optional<std::filesystem::path> copy = OpenedFileCopies().WriteCopy(m_file)) {
          m_path = QString::fromStdString(copy->string());
          // The drop target takes its own copy; ours goes at the next cleanup.
          OpenedFileCopies().Add(*copy, nullptr, NowFileTime() + 60 * kFileTimeTicksPerSecond);
        }
      }
      // When no copy was written there is no data for the URI list.
      if (m_path.isEmpty()) return {};
      return QVariant(QList<QVariant>{QUrl::fromLocalFile(m_path)});
    }
    return QMimeData::retrieveData(mimeType, type);
  }

 private:
  const CFileRecord& m_file;
  mutable bool m_written = false;
  mutable QString m_path;
};

}  // namespace

// Localised name of a data kind, used as the tooltip of a row's icon; an unknown kind gives an
// empty string.
QString DataKindName(int32_t kind) {
  switch (kind) {
    case kKindText:
      return LoadQString(20034);  // "Text field"
    case kKindPassword:
      return LoadQString(20005);  // "Password"
    case kKindMemo:
      return LoadQString(20035);  // "Memo field"
    case kKindTANList:
      return LoadQString(20007);  // "TAN List"
    case kKindURL:
      return LoadQString(20006);  // "URL"
    case kKindFile:
      return LoadQString(20301);  // "File"
    case kKindReference:
      return LoadQString(20355);  // "Cross-Reference"
    case kKindMessage:
      return LoadQString(20337);  // "Message"
    default:
      return {};
  }
}

// --- CDataView -------------------------------------------------------------------

CDataView::CDataView(QWidget* parent)
    : QWidget(parent),
      m_scroll(new QScrollArea(this)),
      m_timer(new QTimer(this)),
      m_host(std::make_unique<CActionHost>(this)) {
  // Cross-reference actions reach the host's SelectEntry, which this view passes on as its own
  // signal.
  m_host->SetSelectEntry([this](int32_t id) { emit selectEntryRequested(id); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_scroll);
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_timer->setInterval(kTimerMs);
  connect(m_timer, &QTimer::timeout, this, [this] { Tick(); });
  // Builds the initial empty message so the scroll area has content from the start.
  ShowEntry(nullptr, nullptr, false);
}

CDataView::~CDataView() = default;

void CDataView::SetShiftDropHandler(ShiftDropHandler handler) {
  ShiftDrop() = std::move(handler);
}
void CDataView::SetShiftHoverHandler(ShiftHoverHandler handler) {
  ShiftHover() = std::move(handler);
}

void CDataView::SetTemplates(std::vector<TemplateLink> templates) {
  m_templates = std::move(templates);
  // Templates appear only in the message shown for no entry or a folder, so the rows of an entry
  // are left alone.
  if (!m_entry || m_entry->IsFolder()) Refresh();
}

void CDataView::ShowEntry(CMainDoc* doc, CEntry* entry, bool compact) {
  // Showing the same entry of the same document again, as after a rename, keeps the marked row.
  if (entry != m_entry || doc != m_doc) m_highlighted = nullptr;
  m_doc = doc;
  m_entry = entry;
  m_compact = compact;
  Refresh();
}

void CDataView::Clear() {
  // The old rows' widgets go later (deleteLater); their texts, a revealed
  // password among them, are let go now so that the memory is freed (and
  // wiped) at once.
  for (Row& row : m_rows) row.value->clear();
  m_rows.clear();
  m_message = nullptr;
  // The new content widget is not in the scroll area yet; Refresh puts it there once a builder has
  // filled it.
  if (QWidget* old = m_scroll->takeWidget()) old->deleteLater();
  m_content = new QWidget;
  m_content->setAutoFillBackground(true);
  m_content->setBackgroundRole(QPalette::Base);
}

void CDataView::Refresh() {
  Clear();
  // An entry with data gets rows, a folder with children gets links, and no entry or an empty
  // folder gets the message.
  if (m_entry && !m_entry->IsFolder()) {
    BuildRows();
  } else if (m_entry && m_entry->GetFirstChild()) {
    BuildFolderList();
  } else {
    BuildMessage();
  }
  // setWidget hands the filled content to the scroll area, which owns it from then on.
  m_scroll->setWidget(m_content);
  m_content->show();
  // The timer runs only while rows are shown; the link and message views have nothing for it to
  // update.
  if (m_rows.empty()) {
    m_timer->stop();
  } else if (!m_timer->isActive()) {
    m_timer->start();
  }
}

QString CDataView::DisplayText(const CDataObject& object, FileTime now) const {
  switch (object.GetKind()) {
    case kKindPassword: {
      const auto& text = static_cast<const CSingleText&>(object);
      return text.IsPasswordShown(now) ? ToQString(text.GetValue()) : MaskText();
    }
    case kKindReference: {
      const auto& reference = static_cast<const CRefObject&>(object);
      const CEntry* entry = reference.ResolveEntry();
      // A missing entry gives the fixed text, an entry with no resolvable target object gives its
      // path, and a target object gives its own text, so a referenced password stays masked.
      if (!entry) return MissingReferenceText();
      const CDataObject* target = reference.ResolveTarget();
      if (!target) return ToQString(entry->GetPath());
      return DisplayText(*target, now);
    }
    case kKindFile: {
      const auto& file = static_cast<const CFileObject&>(object);
      const CFileRecord* record = file.GetFileRecord();
      QString text = ToQString(file.GetDisplayText());
      // The size is appended only when the file object has a stored record.
      if (record)
        text += QStringLiteral(" (") + ToQString(FormNumber(record->GetSize())) +
                LoadQString(kIdBytes) + u')';
      return text;
    }
    default:
      return ToQString(object.GetDisplayText());
  }
}

void CDataView::BuildRows() {
  auto* layout = new QVBoxLayout(m_content);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(2);
  const FileTime now = NowFileTime();
  // The label column: the widest label and its colon plus 8 pixels, 100 to 180.
  const QFontMetrics metrics(font());
  int widest = 0;
  for (const auto& object : m_entry->GetDataObjects()) {
    if (!object->IsVisible()) continue;
    widest = std::max(widest, metrics.horizontalAdvance(ToQString(object->GetLabel()) + u':'));
  }
  // Example: a widest label of 70 pixels gives 78, raised to 100; one of 200 gives 208, lowered to
  // 180.
  m_labelWidth = std::clamp(widest + 8, 100, 180);
  // The action buttons stand in columns: one per action of the shown rows, in
  // the order the actions first appear, every button of the same size.
  std::vector<int32_t> columns;
  // Example: rows with actions {copy, show} and {copy, open} give columns copy, show, open; the
  // second row gets a gap in the show column.
  for (const auto& object : m_entry->GetDataObjects()) {
    if (!object->IsVisible()) continue;
    for (int32_t action : object->GetActions(false)) {
      if (std::find(columns.begin(), columns.end(), action) == columns.end())
        columns.push_back(action);
    }
  }
  // At least 24 pixels; a font 20 pixels high gives 28.
  const int buttonSide = std::max(24, metrics.height() + 8);

  for (const auto& owned : m_entry->GetDataObjects()) {
    CDataObject* object = owned.get();
    if (!object->IsVisible()) continue;
    Row row;
    row.object = object;
    row.widget = new QWidget(m_content);
    auto* line = new QHBoxLayout(row.widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kRowSpacing);
    auto* symbol = new QLabel(row.widget);
    symbol->setPixmap(DataKindIcon(object->GetKind()).pixmap(16, 16));
    symbol->setToolTip(DataKindName(object->GetKind()));
    line->addWidget(symbol, 0, Qt::AlignTop);
    row.label = new QLabel(ToQString(object->GetLabel()) + u':', row.widget);
    row.label->setTextFormat(Qt::PlainText);
    row.label->setFixedWidth(m_labelWidth);
    // The view filters the label's events so that a double click on it asks to edit the entry.
    row.label->installEventFilter(this);
    line->addWidget(row.label, 0, Qt::AlignTop);
    row.value = new QLabel(row.widget);
    row.value->setTextFormat(Qt::PlainText);
    row.value->setWordWrap(object->GetKind() == kKindMemo);
    // The value ignores its width hint, so a long value does not widen the view and a memo wraps
    // at the width available.
    row.value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(row.value, 1);
    const std::vector<int32_t> actions = object->GetActions(false);
    for (int32_t action : columns) {
      if (std::find(actions.begin(), actions.end(), action) == actions.end()) {
        line->addSpacing(buttonSide + kRowSpacing);  // an empty item gets no spacing of its own
        continue;
      }
      auto* button = new QToolButton(row.widget);
      button->setFixedSize(buttonSide, buttonSide);
      button->setAutoRaise(true);
      button->setFocusPolicy(Qt::NoFocus);
      button->setProperty(kActionProperty, action);
      button->setToolTip(ToQString(object->GetActionTip(action)));
      if (IsDragAction(action)) {
        button->installEventFilter(this);
      } else {
        connect(button, &QToolButton::clicked, this, [this, button, action] {
          // RowOfButton gives -1 when the button is no longer among the rows, and then nothing
          // runs.
          const int index = RowOfButton(button);
          if (index >= 0) RunAction(index, action);
        });
      }
      line->addWidget(button, 0, Qt::AlignTop);
      row.buttons.emplace_back(action, button);
    }
    layout->addWidget(row.widget);
    // A highlight set before the rebuild is marked again on the new row.
    if (object == m_highlighted) MarkRow(row, true);
    m_rows.push_back(std::move(row));
    // Filled after the row is stored, so that UpdateRow records its state and text in the kept
    // Row.
    UpdateRow(m_rows.back(), now);
  }
  layout->addStretch(1);
}

void CDataView::MarkRow(Row& row, bool marked) {
  row.widget->setAutoFillBackground(marked);
  if (!marked) return;
  // The rows take the content's background role (Base), so that one is tinted.
  QPalette palette = row.widget->palette();
  palette.setColor(row.widget->backgroundRole(),
                   this->palette().color(QPalette::Highlight).lighter(175));
  row.widget->setPalette(palette);
}

void CDataView::HighlightObject(const CDataObject* object) {
  m_highlighted = object;
  for (Row& row : m_rows) {
    // A null object clears the mark on every row; a matching row is also scrolled into view.
    const bool marked = object && row.object == object;
    MarkRow(row, marked);
    if (marked) m_scroll->ensureWidgetVisible(row.widget);
  }
}

int CDataView::HighlightedRow() const {
  if (!m_highlighted) return -1;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    if (m_rows[i].object == m_highlighted) return static_cast<int>(i);
  }
  return -1;
}

void CDataView::UpdateRow(Row& row, FileTime now) {
  // Kept so that Tick can tell when the object's display state changes.
  row.state = row.object->GetDisplayState();
  const QString text = DisplayText(*row.object, now);
  // The label is set only when the text differs, since this runs on every timer tick for password
  // rows.
  if (text != row.shownText) {
    row.shownText = text;
    row.value->setText(text);
  }
  const bool shown = PasswordText(row.object) && PasswordText(row.object)->IsPasswordShown(now);
  for (auto& [action, button] : row.buttons) {
    // Every button's icon is chosen with the shown state; the reveal button's tip switches to the
    // "off" text while the password shows.
    button->setIcon(ActionIcon(action, shown));
    if (action == kActionShowPassword) {
      button->setToolTip(shown ? LoadQString(kIdRevealOff)
                               : ToQString(row.object->GetActionTip(action)));
    }
  }
}

void CDataView::BuildMessage() {
  auto* layout = new QVBoxLayout(m_content);
  layout->setContentsMargins(12, 12, 12, 12);
  QString html;
  // A pending document message wins over the no-entries text; without a document the label stays
  // empty.
  const std::u16string pending = m_doc ? m_doc->GetPendingMessage() : std::u16string();
  if (!pending.empty()) {
    html = ToQString(pending).toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
  } else if (m_doc) {
    html = NoEntriesText().toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
    // A read-only document gets no creation links.
    if (!m_doc->IsReadOnly()) {
      html += AddNewText().toHtmlEscaped() + QStringLiteral("<br><br>");
      // Template n links to command kFirstTemplateCommand + n: the third template (n = 2) gives
      // "command:9002".
      for (size_t n = 0; n < m_templates.size(); ++n) {
        html += QStringLiteral("<a href=\"command:%1\">%2</a><br>")
                    .arg(kFirstTemplateCommand + static_cast<int>(n))
                    .arg(m_templates[n].name.toHtmlEscaped());
      }
      html += QStringLiteral("<a href=\"command:%1\">%2</a><br>")
                  .arg(kEmptyEntryCommand)
                  .arg(LoadQString(20026).toHtmlEscaped());
      html += QStringLiteral("<a href=\"command:%1\">%2</a><br>")
                  .arg(kNewFolderCommand)
                  .arg(LoadQString(20027).toHtmlEscaped());
    }
  }
  m_message = new QLabel(html, m_content);
  m_message->setTextFormat(Qt::RichText);
  m_message->setWordWrap(true);
  m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  connect(m_message, &QLabel::linkActivated, this, [this](const QString& link) {
    // mid(8) drops the eight characters of "command:" and leaves the command number.
    if (link.startsWith(QLatin1String("command:"))) emit commandRequested(link.mid(8).toInt());
  });
  layout->addWidget(m_message);
  layout->addStretch(1);
}

void CDataView::BuildFolderList() {
  // The compact window shows a folder's children as links.
  auto* layout = new QVBoxLayout(m_content);
  layout->setContentsMargins(12, 12, 12, 12);
  QString html;
  for (const CEntry* child = m_entry->GetFirstChild(); child; child = child->GetNextSibling()) {
    html += QStringLiteral("<a href=\"entry:%1\">%2</a><br>")
                .arg(child->GetId())
                .arg(ToQString(child->GetName(true)).toHtmlEscaped());
  }
  m_message = new QLabel(html, m_content);
  m_message->setTextFormat(Qt::RichText);
  m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  connect(m_message, &QLabel::linkActivated, this, [this](const QString& link) {
    // mid(6) drops the six characters of "entry:" and leaves the child's id.
    if (link.startsWith(QLatin1String("entry:"))) emit selectEntryRequested(link.mid(6).toInt());
  });
  layout->addWidget(m_message);
  layout->addStretch(1);
}

QWidget* CDataView::RowWidget(int row) const {
  // An index out of range gives null here, and an empty string in the text getters below.
  return row >= 0 && row < RowCount() ? m_rows[static_cast<size_t>(row)].widget : nullptr;
}

CDataObject* CDataView::RowObject(int row) const {
  return row >= 0 && row < RowCount() ? m_rows[static_cast<size_t>(row)].object : nullptr;
}

QString CDataView::LabelText(int row) const {
  return row >= 0 && row < RowCount() ? m_rows[static_cast<size_t>(row)].label->text() : QString();
}

QString CDataView::ValueText(int row) const {
  return row >= 0 && row < RowCount() ? m_rows[static_cast<size_t>(row)].value->text() : QString();
}

QAbstractButton* CDataView::ActionButton(int row, int32_t action) const {
  if (row < 0 || row >= RowCount()) return nullptr;
  for (const auto& [a, button] : m_rows[static_cast<size_t>(row)].buttons) {
    if (a == action) return button;
  }
  return nullptr;
}

QString CDataView::MessageText() const {
  return m_message ? m_message->text() : QString();
}

// Linear search over the rows' buttons; -1 when the button belongs to none of them.
int CDataView::RowOfButton(QObject* button) const {
  for (size_t i = 0; i < m_rows.size(); ++i) {
    for (const auto& entry : m_rows[i].buttons) {
      if (entry.second == button) return static_cast<int>(i);
    }
  }
  return -1;
}

// --- actions -------------------------------------------------------------------------

FileTime CDataView::NextDisplayUntil(FileTime until, bool shown, FileTime now) {
  if (!shown) return now + kRevealTicks;
  // Clicked again within about a second of a five-second reveal: until
  // switched off. A long reveal, or a later click, hides the password.
  if (until != kDisplayUntilSwitchedOff && until > now && until - now > kRevealTwiceWindow &&
      until - now <= kRevealTicks) {
    // Trace: a first click at time t stores t + kRevealTicks. A second click at s sees until - now
    // = t + kRevealTicks - s; if that is above kRevealTwiceWindow, t + kRevealLongTicks is
    // returned, so the long reveal counts from the first click. Any other click on a shown
    // password returns 0 and hides it.
    return until - kRevealTicks + kRevealLongTicks;
  }
  return 0;
}

void CDataView::Reveal(int row) {
  CSingleText* text = PasswordText(m_rows[static_cast<size_t>(row)].object);
  if (!text) return;
  const FileTime now = NowFileTime();
  // The end time is stored on the object itself, so the reveal outlives a rebuild of the rows.
  text->SetDisplayUntil(NextDisplayUntil(text->GetDisplayUntil(), text->IsPasswordShown(now), now));
  UpdateRow(m_rows[static_cast<size_t>(row)], now);
}

void CDataView::RunAction(int row, int32_t action) {
  if (row < 0 || row >= RowCount()) return;
  // If the entry's objects changed since the rows were built, the index may point to another
  // object, so the view is rebuilt and the click is dropped.
  if (!RowsCurrent()) {
    Refresh();
    return;
  }
  if (action == kActionShowPassword) {
    Reveal(row);
    return;
  }
  CDataObject* object = m_rows[static_cast<size_t>(row)].object;
  // The document carries out the result and tells whoever shows the
  // entries, this view included.
  bool changed = false;
  // Without a document the object's action runs but no result is applied.
  const int32_t result = m_doc ? m_host->Run(*m_doc, *m_entry, *object, action, &changed)
                               : object->DoAction(action, *m_host);
  // Rebuilt when an entry changed, since the object may be gone, or when the result asks for a
  // redraw.
  if (changed || (result & (kActionResultRedraw | kActionResultDisplayChanged))) Refresh();
  if (changed) emit dataChanged();
}

bool CDataView::RowsCurrent() const {
  // With no entry or a folder, the rows are current only when there are none.
  if (!m_entry || m_entry->IsFolder()) return m_rows.empty();
  size_t row = 0;
  for (const auto& object : m_entry->GetDataObjects()) {
    if (!object->IsVisible()) continue;
    // Rows must match the visible objects one to one, in order and by pointer; extra rows also
    // fail the check.
    if (row >= m_rows.size() || m_rows[row].object != object.get()) return false;
    ++row;
  }
  return row == m_rows.size();
}

void CDataView::Tick(FileTime now) {
  // The entry's objects were replaced elsewhere (the editor's Save): show them anew.
  if (!RowsCurrent()) {
    Refresh();
    return;
  }
  for (Row& row : m_rows) {
    const int32_t state = row.object->GetDisplayState();
    const bool tanList = row.object->GetKind() == kKindTANList;
    CSingleText* password = PasswordText(row.object);
    const bool revealable = password != nullptr;
    // A reveal whose time has passed ends here.
    if (password && password->GetDisplayUntil() != 0 && !password->IsPasswordShown(now)) {
      password->SetDisplayUntil(0);
    }
    // TAN lists and password rows are updated on every tick; other rows only when their display
    // state changed.
    if (state != row.state || tanList || revealable) UpdateRow(row, now);
  }
}

// --- dragging ------------------------------------------------------------------------------

bool CDataView::eventFilter(QObject* watched, QEvent* event) {
  // A double click on any row label asks to edit the shown entry.
  if (auto* label = qobject_cast<QLabel*>(watched);
      label && event->type() == QEvent::MouseButtonDblClick) {
    if (m_entry) emit editEntryRequested(m_entry->GetId());
    return true;
  }
  auto* button = qobject_cast<QToolButton*>(watched);
  if (!button) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        // The press point is kept to measure the drag distance; the press still reaches the
        // button.
        m_pressPos = mouse->globalPosition().toPoint();
        m_pressButton = button;
      }
      return false;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // A drag starts once the pointer, with the left button held, has moved at least the
      // platform's start distance from the press point.
      if (m_pressButton == button && (mouse->buttons() & Qt::LeftButton) &&
          (mouse->globalPosition().toPoint() - m_pressPos).manhattanLength() >=
              QApplication::startDragDistance()) {
        // Cleared first, so one press starts at most one drag.
        m_pressButton.clear();
        const int row = RowOfButton(button);
        const int32_t action = button->property(kActionProperty).toInt();
        // The button is drawn up again before the drag runs its own loop.
        button->setDown(false);
        if (row >= 0) StartDrag(row, action, mouse->modifiers() & Qt::ShiftModifier);
        return true;
      }
      return false;
    }
    case QEvent::MouseButtonRelease:
      // A release ends the pending press, so a later move without a press starts nothing.
      m_pressButton.clear();
      return false;
    default:
      return false;
  }
}

void CDataView::StartDrag(int row, int32_t action, bool shift) {
  CDataObject* object = m_rows[static_cast<size_t>(row)].object;
  // Shift turns a text drag into the capture below; a file drag with Shift goes the normal way.
  if (shift && action == kActionDrag) {
    ShiftDrag(object->GetValueText());
    return;
  }
  QMimeData* data = nullptr;
  if (action == kActionDragFile) {
    const CFileRecord* record = object->GetFileRecord();
    // An object with no stored file starts no drag.
    if (!record) return;
    data = new FileDragData(*record);
  } else {
    data = new QMimeData;
    const SecureString text = object->GetValueText();
    data->setText(ToQString(text).left(kMaxDragCharacters));
  }
  // Besides the text, the drag carries the entry and object ids in this program's own format.
  if (m_entry)
    data->setData(DataObjectMimeType(), EncodeDataObjectRef(m_entry->GetId(), object->GetId()));
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  drag->setPixmap(DataKindIcon(object->GetKind()).pixmap(16, 16));
  emit dragStarted();
  // Copy or move is offered and copy is the default; exec returns when the drop ends, and then
  // dragFinished is sent.
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
  emit dragFinished();
}

void CDataView::ShiftDrag(const SecureString& text) {
  // The mouse is captured; releasing it over a text field of another program
  // sets that field's text. This program's own windows are never targets,
  // and Escape ends the capture without effect. The cursor says "no" except
  // over such a text field.
  class Capture : public QWidget {
   public:
    // A frameless tool window of one pixel that holds the grabs.
    Capture() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
      setAttribute(Qt::WA_TransparentForMouseEvents, false);
      setMouseTracking(true);
      resize(1, 1);
    }
    bool done = false;
    bool cancelled = false;
    QPoint at;
    Qt::CursorShape shape = Qt::ForbiddenCursor;

   protected:
    void mouseMoveEvent(QMouseEvent* event) override {
      const QPoint pos = event->globalPosition().toPoint();
      // A point over none of this program's widgets counts as a field only if the hover handler
      // says so.
      const bool field = !QApplication::widgetAt(pos) && ShiftHover() && ShiftHover()(pos);
      const Qt::CursorShape wanted = field ? Qt::DragCopyCursor : Qt::ForbiddenCursor;
      if (wanted != shape) {
        shape = wanted;
        // The override cursor is changed only when the shape differs, not on every move.
        QGuiApplication::changeOverrideCursor(QCursor(shape));
      }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
      at = event->globalPosition().toPoint();
      done = true;
    }
    void keyPressEvent(QKeyEvent* event) override {
      if (event->key() == Qt::Key_Escape) {
        // Escape ends the loop and marks it cancelled, so nothing is dropped.
        cancelled = done = true;
      }
    }
  };
  Capture capture;
  capture.show();
  // The cursor of the capture, shown wherever the pointer goes while it runs.
  QGuiApplication::setOverrideCursor(QCursor(capture.shape));
  // The grabs make the release and Escape reach the capture wherever the pointer is.
  capture.grabMouse();
  capture.grabKeyboard();
  emit dragStarted();
  // Events are handled here until a release or Escape, or until the capture window is hidden; the
  // caller waits meanwhile.
  while (!capture.done && capture.isVisible()) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  capture.releaseKeyboard();
  capture.releaseMouse();
  // The cursor is restored and the grabs released before the drop handler runs.
  QGuiApplication::restoreOverrideCursor();
  emit dragFinished();
  // A release over one of this program's own widgets, or a cancel, drops nothing; otherwise the
  // handler gets the point and the text.
  if (capture.cancelled || QApplication::widgetAt(capture.at)) return;
  if (ShiftDrop()) ShiftDrop()(capture.at, text);
}

}  // namespace quillock
