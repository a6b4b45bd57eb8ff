/*
 * Edits the data objects of one entry as rows of a grid inside a scroll area. Each row has a kind
 * button, a label field, a value widget chosen by kind, and small buttons for quick access,
 * learning, revealing, moving and a More popup. Label and value edits are bound by control id
 * through a PDXControlSet that is recreated on every Rebuild. Each add, move, delete or convert
 * first stores the controls into the objects, changes the entry, rebuilds every row and emits
 * changed, so row indices and ids follow the entry's current object order. Palette and row kind
 * buttons can be dragged onto the grid to add or move objects.
 */
#include "shell/dialogs/data_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/format.h"
#include "framework/settings.h"
#include "model/data_object_factory.h"
#include "model/entry.h"
#include "model/file_object.h"
#include "model/main_doc.h"
#include "model/records/file_record.h"
#include "model/ref_object.h"
#include "model/text_objects.h"
#include "shell/app/settings.h"
#include "shell/binding/crypt_string_binding.h"
#include "shell/binding/dx_dialog.h"
#include "shell/common/keyboard_access.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/common/theme_icons.h"
#include "shell/dialogs/dialog_hooks.h"
#include "shell/dialogs/password_widgets.h"
#include "shell/entryview/action_host.h"
#include "shell/entryview/data_view.h"
#include "tools/learn_mode.h"

namespace quillock {

namespace {

constexpr uint32_t kIdQuickAccess = 20070;
constexpr uint32_t kIdMoveDown = 20310;
constexpr uint32_t kIdMoveUp = 20311;
constexpr uint32_t kIdMore = 20336;
constexpr uint32_t kIdAddToLearn = 20338;
constexpr uint32_t kIdTempVisible = 20339;
constexpr uint32_t kIdEditTans = 20052;           // "Edit..."
constexpr uint32_t kIdAskDeleteSelected = 20008;  // "Do you want to delete the selected object?"
constexpr uint32_t kIdAllFilesFilter = 20760;     // "All File Types(*.*)|*.*||"
constexpr uint32_t kIdOpenButton = 20761;         // "&Open"
constexpr uint32_t kIdDeleteObjectButton = 20762;
constexpr uint32_t kIdGenerateButton = 20763;
constexpr uint32_t kIdTypeLabel = 20764;
constexpr uint32_t kIdHiddenCheck = 20765;  // "&Do not show in main window"
constexpr uint32_t kIdGoToField = 22003;    // "Go to this field: %1" (the key)
constexpr char16_t kDirectorySection[] = u"Directory";
constexpr char16_t kEmbeddedFileKey[] = u"EmbeddedFile";

// Control ids of the rows: kFirstRowId + row * kIdsPerRow + part.
constexpr int kFirstRowId = 5000;
// With ten ids per row, row 2's label gets id 5021 and its value 5022.
constexpr int kIdsPerRow = 10;
constexpr int kPartLabel = 1;
constexpr int kPartValue = 2;

// The row format carries the dragged row's number and the kind format carries a data kind to add,
// both as decimal text.
const char kRowMime[] = "application/x-quillock-editor-row";
const char kKindMime[] = "application/x-quillock-editor-kind";

QToolButton* SmallButton(const QIcon& icon, const QString& tip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setIcon(icon);
  button->setToolTip(tip);
  button->setAutoRaise(true);
  return button;
}

// Quick access is offered only for objects that have a default command text.
bool SupportsQuickAccess(const CDataObject& object) {
  return !object.GetDefaultCommandText().empty();
}

// Only text, password and memo objects can become learn items.
bool SupportsLearn(const CDataObject& object) {
  const int32_t kind = object.GetKind();
  return kind == kKindText || kind == kKindPassword || kind == kKindMemo;
}

// The filter "All File Types(*.*)|*.*||" for the open-file dialog.
QString AllFilesFilter() {
  return QtFileFilter(LoadQString(kIdAllFilesFilter));
}

// --- the "More" popup ---------------------------------------------------------------

class CMorePopup : public PDX2Dialog {
 public:
  // Control ids within the popup. The binding set stores kIdType and kIdHidden.
  enum : int {
    kIdOpen = 1001,
    kIdDelete = 1002,
    kIdGenerate = 1003,
    kIdType = 1004,
    kIdHidden = 1005
  };
  // Open, Delete and Generate close the popup and leave the work to ShowMore. Stored means OK
  // stored the type and hidden choices.
  enum class Outcome { None, Open, Delete, Generate, Stored };

  CMorePopup(CDataObject& object, bool readOnly, QWidget* parent)
      : PDX2Dialog(parent), m_kinds(CDataPage::ConvertibleKinds(object.GetKind())) {
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setWindowTitle(ToQString(object.GetLabel()));
    // Generate is offered only for single-line texts and passwords.
    const bool singleLine = object.GetKind() == kKindText || object.GetKind() == kKindPassword;
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(windowTitle(), this);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    caption->setTextFormat(Qt::PlainText);
    layout->addWidget(caption);

    auto* open = new QPushButton(this);
    const std::u16string command = object.GetDefaultCommandText();
    open->setText(command.empty() ? LoadQString(kIdOpenButton) : ToQString(command));
    // Open needs a positive default action and is never enabled for messages.
    open->setEnabled(object.GetDefaultAction() > 0 && object.GetKind() != kKindMessage);
    SetControlId(open, kIdOpen);
    connect(open, &QPushButton::clicked, this, [this] { Finish(Outcome::Open); });
    layout->addWidget(open);
    auto* remove = new QPushButton(LoadQString(kIdDeleteObjectButton), this);
    remove->setEnabled(!readOnly);
    SetControlId(remove, kIdDelete);
    connect(remove, &QPushButton::clicked, this, [this] { Finish(Outcome::Delete); });
    layout->addWidget(remove);
    if (singleLine) {
      auto* generate = new QPushButton(LoadQString(kIdGenerateButton), this);
      generate->setEnabled(!readOnly && HasPasswordGenerator());
      SetControlId(generate, kIdGenerate);
      connect(generate, &QPushButton::clicked, this, [this] { Finish(Outcome::Generate); });
      layout->addWidget(generate);
    }
    auto* typeRow = new QHBoxLayout;
    auto* typeLabel = new QLabel(LoadQString(kIdTypeLabel), this);
    auto* type = new QComboBox(this);
    typeLabel->setBuddy(type);
    SetControlId(type, kIdType);
    for (int32_t kind : m_kinds) type->addItem(DataKindIcon(kind), DataKindName(kind));
    // ConvertibleKinds always lists the current kind, so m_typeIndex starts at that kind's
    // position.
    for (size_t i = 0; i < m_kinds.size(); ++i) {
      if (m_kinds[i] == object.GetKind()) m_typeIndex = static_cast<int32_t>(i);
    }
    type->setEnabled(!readOnly);
    typeRow->addWidget(typeLabel);
    typeRow->addWidget(type, 1);
    layout->addLayout(typeRow);
    auto* hidden = new QCheckBox(LoadQString(kIdHiddenCheck), this);
    hidden->setEnabled(!readOnly);
    SetControlId(hidden, kIdHidden);
    layout->addWidget(hidden);
    // The check box means hidden while the object stores visible, hence the inversion.
    m_hidden = object.IsVisible() ? 0 : 1;
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // A read-only page can still be cancelled but cannot store.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!readOnly);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    m_set.Bind(DXCode(kDXInt, kDXCtlComboIndex), kIdType, &m_typeIndex);
    m_set.Bind(DXCode(kDXBool, kDXCtlCheckBox), kIdHidden, &m_hidden);
  }

  Outcome GetOutcome() const { return m_outcome; }
  int32_t ChosenKind() const {
    // An index outside the list gives -1, which ShowMore treats as no change of kind.
    return m_typeIndex >= 0 && m_typeIndex < static_cast<int32_t>(m_kinds.size())
               ? m_kinds[static_cast<size_t>(m_typeIndex)]
               : -1;
  }
  bool Hidden() const { return m_hidden != 0; }

 protected:
  // Marks that OK stored the choices, so ShowMore then applies the new kind and hidden state.
  void AfterStore(int) override { m_outcome = Outcome::Stored; }

 private:
  void Finish(Outcome outcome) {
    m_outcome = outcome;
    // The outcome is kept apart from the dialog result, so ShowMore acts on it after the popup has
    // closed.
    QDialog::done(QDialog::Rejected);
  }

  std::vector<int32_t> m_kinds;
  int32_t m_typeIndex = 0;
  uint8_t m_hidden = 0;
  Outcome m_outcome = Outcome::None;
};

}  // namespace

// --- CDataPage ------------------------------------------------------------------------

CDataPage::CDataPage(CMainDoc* doc, CEntry& entry, bool readOnly, QWidget* parent)
    : QWidget(parent),
      m_doc(doc),
      m_entry(entry),
      m_readOnly(readOnly),
      m_host(std::make_unique<CActionHost>(this)),
      m_scroll(new QScrollArea(this)) {
  auto* layout = new QVBoxLayout(this);
  // The kind symbols for new objects.
  auto* palette = new QHBoxLayout;
  // Palette buttons carry their kind in the quillockKind property. Row kind buttons have no such
  // property, which is how NewKindButton and eventFilter tell the two apart.
  for (int32_t kind : kNewKinds) {
    auto* button = new QToolButton(this);
    button->setIcon(DataKindIcon(kind));
    button->setToolTip(DataKindName(kind));
    button->setAutoRaise(true);
    button->setEnabled(!readOnly);
    button->setProperty("quillockKind", kind);
    button->installEventFilter(this);
    connect(button, &QToolButton::clicked, this, [this, kind] { AddObject(kind); });
    palette->addWidget(button);
    m_newKinds.push_back(button);
  }
  palette->addStretch(1);
  layout->addLayout(palette);
  m_scroll->setWidgetResizable(true);
  layout->addWidget(m_scroll, 1);
  Rebuild();
}

CDataPage::~CDataPage() = default;

QToolButton* CDataPage::NewKindButton(int32_t kind) const {
  for (QToolButton* button : m_newKinds) {
    if (button->property("quillockKind").toInt() == kind) return button;
  }
  return nullptr;
}

// Text, password, memo and URL convert among one another. Every other kind converts only to
// itself, so its type combo has a single entry.
std::vector<int32_t> CDataPage::ConvertibleKinds(int32_t kind) {
  switch (kind) {
    case kKindText:
    case kKindPassword:
    case kKindMemo:
    case kKindURL:
      return {kKindText, kKindMemo, kKindPassword, kKindURL};
    default:
      return {kind};
  }
}

// Out-of-range rows give nullptr, as the other row accessors do.
CDataObject* CDataPage::RowObject(int row) const {
  return row >= 0 && row < RowCount() ? m_rows[static_cast<size_t>(row)].object : nullptr;
}

QLineEdit* CDataPage::LabelField(int row) const {
  return row >= 0 && row < RowCount() ? m_rows[static_cast<size_t>(row)].label : nullptr;
}

QWidget* CDataPage::ValueField(int row) const {
  return row >= 0 && row < RowCount() ? m_rows[static_cast<size_t>(row)].value : nullptr;
}

// Buttons a row lacks, such as quick access, learn, reveal or TAN edit, come back as nullptr.
QAbstractButton* CDataPage::RowButton(int row, Button button) const {
  if (row < 0 || row >= RowCount()) return nullptr;
  const Row& r = m_rows[static_cast<size_t>(row)];
  switch (button) {
    case Button::Kind:
      return r.kind;
    case Button::QuickAccess:
      return r.quickAccess;
    case Button::Learn:
      return r.learn;
    case Button::Reveal:
      return r.reveal;
    case Button::Up:
      return r.up;
    case Button::Down:
      return r.down;
    case Button::More:
      return r.more;
    case Button::EditTans:
      return r.editTans;
  }
  return nullptr;
}

void CDataPage::Rebuild() {
  // Row pointers are dropped before the old content goes. The old content is deleted later because
  // Rebuild can run inside a click handler of one of its buttons.
  m_rows.clear();
  // A fresh binding set, so no control id of a removed row stays bound.
  m_set = std::make_unique<PDXControlSet>();
  if (QWidget* old = m_scroll->takeWidget()) old->deleteLater();
  m_content = new QWidget;
  // Drops are accepted only on editable pages.
  m_content->setAcceptDrops(!m_readOnly);
  m_content->installEventFilter(this);
  m_grid = new QGridLayout(m_content);
  m_grid->setContentsMargins(4, 4, 4, 4);
  m_grid->setHorizontalSpacing(4);
  m_grid->setColumnStretch(2, 1);
  int index = 0;
  for (const auto& object : m_entry.GetDataObjects()) BuildRow(index++, object.get());
  // Stretch below the last row keeps the rows at the top of the scroll area.
  m_grid->setRowStretch(index, 1);
  m_scroll->setWidget(m_content);
  // The set is attached after all rows exist, so it finds every bound id before LoadControls fills
  // labels and values from the objects.
  m_set->Attach(m_content);
  m_set->LoadControls();
  if (m_readOnly) m_set->DisableControl(0, true);
  AssignRowShortcuts();
}

void CDataPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  AssignRowShortcuts();  // now the editor's own mnemonics are known
}

void CDataPage::AssignRowShortcuts() {
  // Shortcuts from the previous pass are deleted first, so each call leaves one shortcut per row
  // that got a letter.
  for (QShortcut* shortcut : m_rowShortcuts) delete shortcut;
  m_rowShortcuts.clear();
  // Letters already used by mnemonics anywhere in the window are excluded from the choice.
  QSet<QChar> taken = MnemonicsIn(window());
  QStringList labels;
  for (const Row& row : m_rows) labels << row.label->text();
  const std::vector<QChar> letters = ChooseMnemonics(labels, taken);
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const Row& row = m_rows[i];
    // The shortcut focuses the value when it takes focus, else the reference entry combo, else the
    // TAN edit button, else the label.
    QWidget* target = row.label;
    if (row.value && row.value->focusPolicy() != Qt::NoFocus)
      target = row.value;
    else if (row.refEntry)
      target = row.refEntry;
    else if (row.editTans)
      target = row.editTans;
    // A row without a free letter gets no shortcut and an empty tooltip.
    if (letters[i].isNull()) {
      row.label->setToolTip(QString());
      continue;
    }
    QShortcut* shortcut = AddFocusShortcut(this, letters[i], target);
    shortcut->setContext(Qt::WindowShortcut);
    m_rowShortcuts.push_back(shortcut);
    const QString key = shortcut->key().toString(QKeySequence::NativeText);
    // The label's tooltip names the shortcut in the platform's key notation.
    row.label->setToolTip(ToQString(FormText(kIdGoToField, "%s", FromQString(key))));
  }
}

void CDataPage::BuildRow(int index, CDataObject* object) {
  Row row;
  row.object = object;
  const int baseId = kFirstRowId + index * kIdsPerRow;
  const int32_t kind = object->GetKind();

  row.kind = new QToolButton(m_content);
  row.kind->setIcon(DataKindIcon(kind));
  row.kind->setToolTip(DataKindName(kind));
  row.kind->setAutoRaise(true);
  row.kind->installEventFilter(this);
  m_grid->addWidget(row.kind, index, 0, Qt::AlignTop);

  row.label = new QLineEdit(m_content);
  row.label->setMaximumWidth(160);
  SetControlId(row.label, baseId + kPartLabel);
  // Every kind binds its label, through a CDXCryptString adapter for the label field.
  m_set->BindData(kDXCtlEdit, baseId + kPartLabel,
                  CDXCryptString::Make(CDXCryptString::Field::Label, object, true));
  connect(row.label, &QLineEdit::textEdited, this, &CDataPage::changed);
  m_grid->addWidget(row.label, index, 1, Qt::AlignTop);

  switch (kind) {
    case kKindText:
    case kKindURL: {
      auto* edit = new QLineEdit(m_content);
      row.value = edit;
      connect(edit, &QLineEdit::textEdited, this, &CDataPage::changed);
      break;
    }
    case kKindPassword: {
      auto* field = new CProtectedEdit(m_content);
      // Only the inner line edit counts as the row's value, so binding, focus and the reveal
      // toggle act on it. The wrapper widget is placed in the grid here.
      row.value = field->Edit();
      connect(field->Edit(), &QLineEdit::textEdited, this, &CDataPage::changed);
      m_grid->addWidget(field, index, 2, Qt::AlignTop);
      break;
    }
    case kKindMemo: {
      auto* memo = new QPlainTextEdit(m_content);
      // Four lines of text plus 10 pixels.
      memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 4 + 10);
      MakeTabMoveOn(memo);
      row.value = memo;
      connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
        // Emits changed only while the document reports itself modified.
        if (memo->document()->isModified()) emit changed();
      });
      break;
    }
    case kKindTANList: {
      auto* box = new QWidget(m_content);
      auto* line = new QHBoxLayout(box);
      line->setContentsMargins(0, 0, 0, 0);
      auto* state = new QLabel(ToQString(object->GetDisplayText()), box);
      line->addWidget(state, 1);
      auto* edit = new QPushButton(LoadQString(kIdEditTans), box);
      // Editing TANs needs an editable page and installed TAN handlers.
      edit->setEnabled(!m_readOnly && HasTanHandlers());
      connect(edit, &QPushButton::clicked, this, [this, object, state] {
        // The status text is refreshed, and changed emitted, only when the TAN dialog reports a
        // change.
        if (RunEditTanList(this, *object)) {
          state->setText(ToQString(object->GetDisplayText()));
          emit changed();
        }
      });
      line->addWidget(edit);
      row.editTans = edit;
      row.value = box;
      m_grid->addWidget(box, index, 2, Qt::AlignTop);
      break;
    }
    case kKindReference: {
      auto* box = new QWidget(m_content);
      auto* line = new QHBoxLayout(box);
      line->setContentsMargins(0, 0, 0, 0);
      row.refEntry = new QComboBox(box);
      row.refObject = new QComboBox(box);
      line->addWidget(row.refEntry, 1);
      line->addWidget(row.refObject, 1);
      auto* reference = static_cast<CRefObject*>(object);
      // Index 0 is an empty choice with id 0, selected when the referenced entry is missing.
      row.refEntry->addItem(QString(), 0);
      if (m_doc && m_doc->GetRoot()) {
        for (const CEntry* node = m_doc->GetRoot(); node; node = node->GetNextInTree()) {
          // Folders and the edited entry itself are left out, so a reference cannot point at its
          // own entry.
          if (node->IsFolder() || node->GetId() == m_entry.GetId()) continue;
          row.refEntry->addItem(ToQString(node->GetPath()), node->GetId());
        }
      }
      // findData gives -1 for an unknown id, and max turns that into the empty choice.
      row.refEntry->setCurrentIndex(
          std::max(0, row.refEntry->findData(reference->GetRefEntryId())));
      row.value = box;
      m_grid->addWidget(box, index, 2, Qt::AlignTop);
      break;
    }
    default: {
      // Files and messages are shown, not edited here.
      auto* text = new QLabel(ToQString(object->GetDisplayText()), m_content);
      text->setTextFormat(Qt::PlainText);
      row.value = text;
      break;
    }
  }
  // Only the four text kinds bind their value. TAN lists and references are written elsewhere;
  // files and messages are only shown.
  if (row.value &&
      (kind == kKindText || kind == kKindURL || kind == kKindMemo || kind == kKindPassword)) {
    SetControlId(row.value, baseId + kPartValue);
    m_set->BindData(kDXCtlEdit, baseId + kPartValue,
                    CDXCryptString::Make(CDXCryptString::Field::Value, object));
  }
  // Password, TAN and reference rows have already placed their wrapper widget in column 2.
  if (row.value && kind != kKindPassword && kind != kKindTANList && kind != kKindReference) {
    m_grid->addWidget(row.value, index, 2, Qt::AlignTop);
  }

  // Columns 3, 4 and 5 belong to quick access, learn and reveal even when a row lacks them, so up,
  // down and More line up in columns 6, 7 and 8.
  int column = 3;
  if (SupportsQuickAccess(*object)) {
    row.quickAccess = SmallButton(ThemeIcon("bookmarks"), LoadQString(kIdQuickAccess), m_content);
    row.quickAccess->setCheckable(true);
    row.quickAccess->setChecked(object->HasQuickAccessText());
    connect(row.quickAccess, &QToolButton::clicked, this,
            [this] { ToggleQuickAccess(RowOf(sender())); });
    m_grid->addWidget(row.quickAccess, index, column, Qt::AlignTop);
  }
  ++column;
  if (SupportsLearn(*object)) {
    row.learn =
        SmallButton(ThemeIcon("applications-education"), LoadQString(kIdAddToLearn), m_content);
    row.learn->setCheckable(true);
    row.learn->setChecked(object->IsLearnItem());
    connect(row.learn, &QToolButton::clicked, this, [this] { ToggleLearn(RowOf(sender())); });
    m_grid->addWidget(row.learn, index, column, Qt::AlignTop);
  }
  ++column;
  if (kind == kKindPassword) {
    row.reveal =
        SmallButton(ActionIcon(kActionShowPassword, false), LoadQString(kIdTempVisible), m_content);
    row.reveal->setCheckable(true);
    // For password rows, row.value is the line edit inside CProtectedEdit, so this cast holds.
    auto* edit = static_cast<QLineEdit*>(row.value);
    QToolButton* reveal = row.reveal;
    // Reveal only switches the echo mode and icon; the object is not touched.
    connect(row.reveal, &QToolButton::toggled, this, [edit, reveal](bool on) {
      edit->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
      reveal->setIcon(ActionIcon(kActionShowPassword, on));
    });
    m_grid->addWidget(row.reveal, index, column, Qt::AlignTop);
  }
  ++column;
  const int count = static_cast<int>(m_entry.GetDataObjects().size());
  row.up = SmallButton(ThemeIcon("arrow-up"), LoadQString(kIdMoveUp), m_content);
  // The first row cannot move up and the last cannot move down.
  row.up->setEnabled(index > 0);
  connect(row.up, &QToolButton::clicked, this,
          [this] { MoveWithButton(RowOf(sender()), -1, true); });
  m_grid->addWidget(row.up, index, column++, Qt::AlignTop);
  row.down = SmallButton(ThemeIcon("arrow-down"), LoadQString(kIdMoveDown), m_content);
  row.down->setEnabled(index + 1 < count);
  connect(row.down, &QToolButton::clicked, this,
          [this] { MoveWithButton(RowOf(sender()), +1, false); });
  m_grid->addWidget(row.down, index, column++, Qt::AlignTop);
  row.more = SmallButton(ThemeIcon("application-menu"), LoadQString(kIdMore), m_content);
  connect(row.more, &QToolButton::clicked, this, [this] { ShowMore(RowOf(sender())); });
  m_grid->addWidget(row.more, index, column++, Qt::AlignTop);

  if (m_readOnly) {
    for (QWidget* widget :
         std::initializer_list<QWidget*>{row.kind, row.quickAccess, row.learn, row.reveal, row.up,
                                         row.down, row.more, row.refEntry, row.refObject}) {
      if (widget) widget->setEnabled(false);
    }
  }
  // Stored before the reference combos are filled, because FillReferenceObjects works on
  // m_rows.back() and the slot finds the row with RowOf.
  m_rows.push_back(row);
  if (row.refEntry) {
    auto* reference = static_cast<CRefObject*>(object);
    FillReferenceObjects(m_rows.back(), reference->GetRefEntryId(), reference->GetRefObjectId());
    QComboBox* entryCombo = row.refEntry;
    // Connected only after the initial selection, so building the row emits no change. A new entry
    // choice refills the object list with no preselection.
    connect(entryCombo, &QComboBox::currentIndexChanged, this, [this, entryCombo] {
      const int at = RowOf(entryCombo);
      if (at < 0) return;
      FillReferenceObjects(m_rows[static_cast<size_t>(at)], entryCombo->currentData().toInt(), 0);
      emit changed();
    });
    // activated fires only on a user's choice, not when the list is refilled.
    connect(row.refObject, &QComboBox::activated, this, &CDataPage::changed);
  }
}

void CDataPage::FillReferenceObjects(Row& row, int32_t entryId, int32_t objectId) {
  row.refObject->clear();
  // Entry id 0, no document or an unknown id leaves the object list empty.
  const CEntry* target = m_doc && entryId ? m_doc->FindEntryById(entryId) : nullptr;
  if (!target) return;
  for (const auto& object : target->GetDataObjects()) {
    // References are not offered as targets, so references cannot chain.
    if (object->GetKind() == kKindReference) continue;
    row.refObject->addItem(DataKindIcon(object->GetKind()), ToQString(object->GetLabel()),
                           object->GetId());
  }
  const int at = row.refObject->findData(objectId);
  // An unknown object id selects the first object.
  row.refObject->setCurrentIndex(at >= 0 ? at : 0);
}

// Matches the row's kind button, small buttons and reference combos, but not the label or value
// field. Returns -1 when no row owns the widget.
int CDataPage::RowOf(QObject* widget) const {
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const Row& r = m_rows[i];
    for (QObject* candidate :
         std::initializer_list<QObject*>{r.kind, r.quickAccess, r.learn, r.reveal, r.up, r.down,
                                         r.more, r.refEntry, r.refObject}) {
      if (candidate && candidate == widget) return static_cast<int>(i);
    }
  }
  return -1;
}

bool CDataPage::Validate() {
  return m_set->ValidateControls();
}

void CDataPage::Store() {
  // References are outside the binding set, so their combo choices are written directly. An empty
  // object list stores object id 0.
  m_set->StoreControls();
  for (const Row& row : m_rows) {
    if (!row.refEntry) continue;
    auto* reference = static_cast<CRefObject*>(row.object);
    reference->SetReference(row.refEntry->currentData().toInt(),
                            row.refObject->count() ? row.refObject->currentData().toInt() : 0);
  }
}

bool CDataPage::AddObject(int32_t kind, int position) {
  if (m_readOnly) return false;
  // Pending edits are stored before the entry changes, because Rebuild reloads every control from
  // the objects.
  Store();
  // The new object takes the document's key when there is a document, else the entry's own key.
  CCryptObject* key = m_doc ? &m_doc->GetKeyObject() : m_entry.GetKeyObject();
  std::unique_ptr<CDataObject> object = NewEditorDataObject(kind, key);
  if (!object) return false;
  if (kind == kKindFile) {
    // The file is chosen first; cancelling or a failed read adds nothing.
    const QString folder =
        ToQString(settings::Store().GetString(kDirectorySection, kEmbeddedFileKey));
    const QString path = QFileDialog::getOpenFileName(this, QString(), folder, AllFilesFilter());
    if (path.isEmpty()) return false;
    // The chosen file's folder becomes the start folder next time.
    settings::Store().WriteString(kDirectorySection, kEmbeddedFileKey,
                                  FromQString(QFileInfo(path).absolutePath()));
    auto* file = static_cast<CFileObject*>(object.get());
    if (!file->GetFile().LoadFile(std::filesystem::path(path.toStdString()))) {
      MessageBox(this, 20084u, QMessageBox::Ok, QMessageBox::Warning);  // "Cannot open file."
      return false;
    }
  }
  // References get the document so they can look up their target.
  if (auto* reference = dynamic_cast<CRefObject*>(object.get())) reference->SetLookup(m_doc);
  m_entry.InsertDataObject(std::move(object), position);
  Rebuild();
  emit changed();
  return true;
}

void CDataPage::MoveObject(int from, int to) {
  if (m_readOnly) return;
  Store();
  // A refused move leaves the page as it was, apart from the edits just stored.
  if (!m_entry.MoveDataObject(from, to)) return;
  Rebuild();
  emit changed();
}

void CDataPage::MoveWithButton(int row, int delta, bool up) {
  const int target = row + delta;
  // Moves past either end are ignored, for example Up on row 0.
  if (row < 0 || target < 0 || target >= RowCount()) return;
  MoveObject(row, target);
  // The pointer follows the moved row, so repeated clicks keep moving it.
  if (QAbstractButton* button = RowButton(target, up ? Button::Up : Button::Down)) {
    // After the rebuild, RowButton(target) is a new button at the row's new place.
    QCursor::setPos(button->mapToGlobal(button->rect().center()));
  }
}

bool CDataPage::DeleteObject(int row) {
  if (m_readOnly || row < 0 || row >= RowCount()) return false;
  // Anything but Yes keeps the object. No is the default button.
  if (MessageBox(this, kIdAskDeleteSelected, QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::Question, QMessageBox::No) != QMessageBox::Yes) {
    return false;
  }
  Store();
  m_entry.TakeDataObject(row);
  Rebuild();
  emit changed();
  return true;
}

void CDataPage::ConvertObject(int row, int32_t kind) {
  if (m_readOnly || row < 0 || row >= RowCount()) return;
  Store();
  // ConvertDataObject may refuse, and then nothing is rebuilt.
  if (!m_entry.ConvertDataObject(row, kind)) return;
  Rebuild();
  emit changed();
}

void CDataPage::ShowMore(int row) {
  if (row < 0 || row >= RowCount()) return;
  // Stored first, so the popup and any action it starts see the current edits.
  Store();
  CDataObject* object = m_rows[static_cast<size_t>(row)].object;
  CMorePopup popup(*object, m_readOnly, this);
  // Under the row's "More" button, right edges aligned.
  QToolButton* more = m_rows[static_cast<size_t>(row)].more;
  popup.adjustSize();
  const QPoint bottomRight = more->mapToGlobal(QPoint(more->width(), more->height()));
  // A More button whose bottom-right corner is at (500, 300), with a popup 200 pixels wide, puts
  // the popup's top-left corner at (300, 300).
  popup.move(bottomRight.x() - popup.width(), bottomRight.y());
  popup.exec();
  switch (popup.GetOutcome()) {
    case CMorePopup::Outcome::Open: {
      // A TAN taken changes the working copy, which the editor then stores.
      bool changedCopy = false;
      // With a document, the action host runs the default action and reports whether the working
      // copy changed. Without one, the object runs the action itself and the page is not rebuilt.
      if (m_doc)
        m_host->Run(*m_doc, m_entry, *object, object->GetDefaultAction(), &changedCopy);
      else
        object->DoDefaultAction(*m_host);
      if (changedCopy) {
        Rebuild();
        emit changed();
      }
      break;
    }
    case CMorePopup::Outcome::Delete:
      // DeleteObject still asks for confirmation.
      DeleteObject(row);
      break;
    case CMorePopup::Outcome::Generate:
      if (auto* single = dynamic_cast<CSingleText*>(object)) {
        SecureString password;
        if (RunPasswordGenerator(this, *single, password)) {
          single->SetValue(password);
          // Only this row's value control is reloaded; its id is the row's base id plus
          // kPartValue.
          m_set->LoadControls(kFirstRowId + row * kIdsPerRow + kPartValue);
          emit changed();
        }
      }
      break;
    case CMorePopup::Outcome::Stored: {
      bool changedAny = false;
      // Equal values mean a change is needed: visible and hidden both true, or both false.
      if (object->IsVisible() == popup.Hidden()) {
        object->SetVisible(!popup.Hidden());
        changedAny = true;
      }
      const int32_t kind = popup.ChosenKind();
      if (kind >= 0 && kind != object->GetKind()) {
        ConvertObject(row, kind);
        changedAny = false;  // ConvertObject reported it
      }
      if (changedAny) emit changed();
      break;
    }
    case CMorePopup::Outcome::None:
      break;
  }
}

std::u16string CDataPage::FolderPrefix() const {
  // The folder's path and a closing backslash; nothing for the root.
  if (!m_folder) return {};
  // Joined with backslashes. An empty path gives no prefix.
  const SecureString path = m_folder->GetPath(u"\\");
  return path.empty() ? std::u16string() : std::u16string(path.view()) + u"\\";
}

std::u16string CDataPage::ProposedQuickAccessText(const CDataObject& object) const {
  // Folder prefix, then the name from m_name (empty when unset), then " - " and the command text.
  return FolderPrefix() + (m_name ? m_name() : std::u16string()) + u" - " +
         object.GetDefaultCommandText();
}

std::u16string CDataPage::ProposedLearnTitle(const CDataObject& object) const {
  const SecureString label = object.GetLabel();
  return ProposeLearnTitle(FolderPrefix(), m_name ? m_name() : std::u16string(), label.view());
}

void CDataPage::ToggleQuickAccess(int row) {
  // A negative row from RowOf is ignored.
  if (row < 0 || m_readOnly) return;
  Store();
  CDataObject& object = *m_rows[static_cast<size_t>(row)].object;
  if (HasQuickAccessHandler()) {
    RunQuickAccessDialog(this, object, ProposedQuickAccessText(object));
  } else {
    // Without the Quick Access dialog the button adds the proposal or removes the text.
    if (object.HasQuickAccessText()) {
      object.SetQuickAccessText({});
    } else {
      object.SetQuickAccessText(ProposedQuickAccessText(object));
    }
  }
  // The button shows the object's final state, whatever the dialog did.
  m_rows[static_cast<size_t>(row)].quickAccess->setChecked(object.HasQuickAccessText());
  emit changed();
}

void CDataPage::ToggleLearn(int row) {
  if (row < 0 || m_readOnly) return;
  Store();
  CDataObject& object = *m_rows[static_cast<size_t>(row)].object;
  // The earlier state is kept, so changed is emitted only when learn membership or the title
  // really differs.
  const bool wasLearnItem = object.IsLearnItem();
  const SecureString title = object.GetLearnTitle();
  if (HasLearnTitleHandler()) {
    RunLearnTitleDialog(this, object, ProposedLearnTitle(object));
  } else {
    // Without the learn-title dialog the button adds the proposal or removes the title.
    if (object.IsLearnItem()) {
      object.SetLearnTitle({});
    } else {
      object.SetLearnTitle(ProposedLearnTitle(object));
    }
  }
  m_rows[static_cast<size_t>(row)].learn->setChecked(object.IsLearnItem());
  if (object.IsLearnItem() != wasLearnItem || !(object.GetLearnTitle() == title)) emit changed();
}

int CDataPage::RowAt(const QPoint& contentPos) const {
  for (size_t i = 0; i < m_rows.size(); ++i) {
    // A drop above the vertical centre of a row's label cell goes before that row. With centres at
    // 20 and 50, y = 35 gives row 1, and y = 60 gives RowCount(), the end.
    const QRect cell = m_grid->cellRect(static_cast<int>(i), 1);
    if (contentPos.y() < cell.center().y()) return static_cast<int>(i);
  }
  return RowCount();
}

bool CDataPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_content) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (drag->mimeData()->hasFormat(kRowMime) || drag->mimeData()->hasFormat(kKindMime)) {
        drag->acceptProposedAction();
        return true;
      }
    } else if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      const int at = RowAt(drop->position().toPoint());
      if (drop->mimeData()->hasFormat(kKindMime)) {
        AddObject(drop->mimeData()->data(kKindMime).toInt(), at);
      } else if (drop->mimeData()->hasFormat(kRowMime)) {
        const int from = drop->mimeData()->data(kRowMime).toInt();
        // Dropping below the dragged row's own place lands one index lower once the row is
        // removed. Moving row 1 to drop position 3 moves it to index 2.
        MoveObject(from, at > from ? at - 1 : at);
      }
      drop->acceptProposedAction();
      return true;
    }
    return QWidget::eventFilter(watched, event);
  }
  auto* button = qobject_cast<QToolButton*>(watched);
  // Only the kind buttons install this filter, and read-only pages never start a drag.
  if (!button || m_readOnly) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonPress) {
    m_pressPos = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    m_pressed = button;
  } else if (event->type() == QEvent::MouseMove && m_pressed == button &&
             (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) &&
             (static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_pressPos)
                     .manhattanLength() >= QApplication::startDragDistance()) {
    m_pressed = nullptr;
    // Releasing the pressed look keeps the mouse release after the drag from clicking the button.
    button->setDown(false);
    auto* data = new QMimeData;
    const QVariant kind = button->property("quillockKind");
    if (kind.isValid()) {
      data->setData(kKindMime, QByteArray::number(kind.toInt()));
    } else {
      const int row = RowOf(button);
      if (row < 0) {
        // A row kind button that no row owns starts no drag.
        delete data;
        return true;
      }
      data->setData(kRowMime, QByteArray::number(row));
    }
    auto* drag = new QDrag(button);
    drag->setMimeData(data);
    drag->setPixmap(button->icon().pixmap(16, 16));
    // exec returns after the drop. The drop handler for m_content does the adding or moving.
    drag->exec(Qt::MoveAction | Qt::CopyAction);
    return true;
  } else if (event->type() == QEvent::MouseButtonRelease) {
    m_pressed = nullptr;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quillock
