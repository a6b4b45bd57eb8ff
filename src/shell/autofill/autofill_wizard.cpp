/*
 * Implements the AutoFill wizard that writes one setting for an entry. The user drags a finder
 * onto the target window, sees the criteria taken from it and picks a mode, then either chooses
 * keystroke steps or drags a finder onto edit fields and a button. The pages reach the wizard
 * through Sheet() and write into the setting it holds, and nextId() branches on the mode list, so
 * a pass visits only one of the keystroke and field pages. The assignment list keeps per-row
 * references, looked up from handle and reference vectors listed for the target window.
 */
#include "shell/autofill/autofill_wizard.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWizardPage>
#include <algorithm>

#include "autofill/control_ident.h"
#include "autofill/script_values.h"
#include "autofill/window_owner_check.h"
#include "framework/format.h"
#include "framework/string_table.h"
#include "model/entry.h"
#include "shell/autofill/desktop_geometry.h"
#include "shell/autofill/desktop_look.h"
#include "shell/autofill/window_finder_tool.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"

namespace quillock {
namespace {

constexpr uint32_t kIdTitle = 21482;  // "AutoFill Wizard"
constexpr uint32_t kIdPageCaptions[] = {21483, 21484, 21485, 21486, 21487};
constexpr uint32_t kIdDefined = 21488;
constexpr uint32_t kMsgDefineFirst = 21489;
constexpr uint32_t kMsgTargetClosed = 21490;
constexpr uint32_t kIdName = 21427;  // "Name:"
constexpr uint32_t kIdClass = 21492;
constexpr uint32_t kIdApplication = 21445;
constexpr uint32_t kIdUrl = 21446;
constexpr uint32_t kIdRecommended = 21493;
constexpr uint32_t kIdModes[] = {21494, 21495};
constexpr uint32_t kIdColumns = 21500;  // "Field\tAssigned to"
constexpr uint32_t kIdClickButton = 21501;
constexpr uint32_t kIdComplete = 21502;
constexpr uint32_t kIdCompleteNote = 21503;
constexpr uint32_t kIdBack = 21504;
constexpr uint32_t kIdNext = 21505;
constexpr uint32_t kIdFinish = 21506;
constexpr uint32_t kIdCancel = 21514;
constexpr uint32_t kIdTargetNote = 21507;
constexpr uint32_t kIdKeysNote = 21508;
constexpr uint32_t kIdFieldsNote = 21509;
constexpr uint32_t kIdStep = 21510;         // "Step %1:"
constexpr uint32_t kIdSettingName = 20124;  // "Settings"
constexpr uint32_t kTipWindow = 20099;
constexpr uint32_t kTipControl = 20090;
// Width in pixels, from the list's left edge, of the area where a left press starts a drag instead
// of selecting the row.
constexpr int kFinderSymbolWidth = 20;

// Plain text, so any markup-like characters in the loaded string show as written; word wrap lets
// long notes fit the page width.
QLabel* Note(uint32_t id) {
  auto* label = new QLabel(LoadQString(id));
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// Draws the crosshair shown at the left of each assignment row: a transparent 16x16 pixmap with a
// circle of radius 4.5 and two lines through the center (8, 8).
QIcon FinderSymbol() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 1.2));
  painter.drawEllipse(QPointF(8, 8), 4.5, 4.5);
  painter.drawLine(QPointF(1, 8), QPointF(15, 8));
  painter.drawLine(QPointF(8, 1), QPointF(8, 15));
  return QIcon(pixmap);
}

// A page of the wizard, which reaches the sheet.
class SheetPage : public QWizardPage {
 protected:
  // Null until the page belongs to a wizard, or when that wizard is not a CAFWizard; the pages
  // call it only from their page hooks, after setPage.
  CAFWizard* Sheet() const { return qobject_cast<CAFWizard*>(wizard()); }
};

// Page 1: the target window.
class TargetPage : public SheetPage {
 public:
  explicit TargetPage(CAFWizard& sheet) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Note(kIdTargetNote));
    FinderSettings settings;
    // Only this page's finder sets topLevel; the assignment list's finder sets parent to the
    // target window instead.
    settings.topLevel = true;
    m_finder = new CWindowFinderTool(sheet.GetDesktop(), settings, kTipWindow);
    m_finder->setObjectName(QStringLiteral("finder"));
    layout->addWidget(m_finder, 0, Qt::AlignHCenter);
    m_defined = Note(kIdDefined);
    m_defined->setVisible(false);
    layout->addWidget(m_defined);
    layout->addStretch(1);
    // The note appears only after DefineTarget succeeds. A drag ending on no window, or on a
    // refused one, leaves the note as it was.
    connect(m_finder, &CWindowFinderTool::dragEnded, this, [this, &sheet](quint64 window) {
      if (window != platform::kNoWindow && sheet.DefineTarget(window)) m_defined->setVisible(true);
    });
  }
  bool validatePage() override {
    CAFWizard* sheet = Sheet();
    // The checks run in order, so a missing target is reported before a closed one; returning
    // false keeps the wizard on this page.
    if (sheet->Target() == nullptr) {
      MessageBox(this, kMsgDefineFirst);
      return false;
    }
    // Checked again here because the window may have closed after the drag that picked it.
    if (!sheet->GetDesktop().IsWindow(sheet->Target()->GetWindow())) {
      MessageBox(this, kMsgTargetClosed);
      return false;
    }
    return true;
  }

 private:
  CWindowFinderTool* m_finder;
  QLabel* m_defined;
};

// Page 2: the criteria found and the way of writing.
class ModePage : public SheetPage {
 public:
  ModePage() {
    auto* layout = new QVBoxLayout(this);
    m_form = new QFormLayout;
    // The rows are built in this order, and initializePage relies on row i matching flags[i] and
    // texts[i].
    const uint32_t labels[] = {kIdName, kIdClass, kIdApplication, kIdUrl};
    for (int i = 0; i < 4; ++i) {
      m_fields[i] = new QLineEdit;
      m_fields[i]->setReadOnly(true);
      m_form->addRow(LoadQString(labels[i]), m_fields[i]);
    }
    layout->addLayout(m_form);
    layout->addSpacing(12);
    layout->addWidget(Note(kIdRecommended));
    m_mode = new QComboBox;
    m_mode->setObjectName(QStringLiteral("mode"));
    for (uint32_t id : kIdModes) m_mode->addItem(LoadQString(id));
    layout->addWidget(m_mode);
    layout->addStretch(1);
  }
  void initializePage() override {
    CAFWizard* sheet = Sheet();
    CAutoFillData& setting = sheet->Setting();
    // A row whose criterion is not set in the setting's flags is hidden, but its text is still
    // filled in.
    const uint32_t flags[] = {AF_TITLE, AF_CLASS, AF_APPLICATION, AF_URL};
    const SecureString texts[] = {setting.GetTitle(), setting.GetClass(), setting.GetApplication(),
                                  setting.GetUrl()};
    for (int i = 0; i < 4; ++i) {
      m_fields[i]->setText(ToQString(texts[i].view()));
      m_form->setRowVisible(i, (setting.m_flags & flags[i]) != 0);
    }
    // Runs on each forward visit, so after going back and picking another window, the mode is
    // reset to the recommended one.
    if (CWindowInfo* target = sheet->Target()) {
      m_mode->setCurrentIndex(RecommendedMode(sheet->GetDesktop(), *target));
    }
  }
  bool validatePage() override {
    // The sheet gets the combo index as the mode; nextId() reads the same combo box, so the two
    // agree.
    Sheet()->SetMode(m_mode->currentIndex());
    return true;
  }

 private:
  QFormLayout* m_form;
  QLineEdit* m_fields[4];
  QComboBox* m_mode;
};

// Page 3a: the keystroke steps.
class KeysPage : public SheetPage {
 public:
  KeysPage() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Note(kIdKeysNote));
    auto* grid = new QGridLayout;
    // One labeled combo box per step, named step0, step1 and so on so that StepList(step) can find
    // it; the label counts from 1.
    for (int i = 0; i < static_cast<int>(kWizardSteps); ++i) {
      auto* combo = new QComboBox;
      combo->setObjectName(QStringLiteral("step%1").arg(i));
      grid->addWidget(new QLabel(ToQString(FormText(kIdStep, "%d", i + 1))), i, 0);
      grid->addWidget(combo, i, 1);
      m_steps[static_cast<std::size_t>(i)] = combo;
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
  }
  void initializePage() override {
    // Going back and forward again therefore keeps the user's choices.
    if (m_filled) return;  // filled once, when first shown
    m_filled = true;
    const CEntry& entry = Sheet()->Entry();
    m_items = KeystrokeSteps(entry);
    const std::array<int, kWizardSteps> preset = PresetSteps(entry);
    for (std::size_t i = 0; i < kWizardSteps; ++i) {
      // Every combo box gets the same items, so an index means the same WizardStep in each step;
      // preset[i] picks the starting item of step i.
      for (const WizardStep& item : m_items) m_steps[i]->addItem(ToQString(item.text));
      m_steps[i]->setCurrentIndex(preset[i]);
    }
  }
  bool validatePage() override {
    std::vector<std::u16string> scripts;
    for (QComboBox* combo : m_steps) {
      const int index = combo->currentIndex();
      // An index outside the items, such as -1 when there are none, gives an empty script for that
      // step.
      scripts.push_back(index >= 0 && index < static_cast<int>(m_items.size())
                            ? m_items[static_cast<std::size_t>(index)].script
                            : std::u16string());
    }
    CAFWizard* sheet = Sheet();
    // Both this page and the fields page set the setting's script. Going back and switching the
    // mode visits the other page, so the page validated last decides the script.
    sheet->Setting().SetScriptFromDisplay(KeystrokeScript(scripts),
                                          ScriptObjectsOf(sheet->Entry()));
    return true;
  }

 private:
  std::array<QComboBox*, kWizardSteps> m_steps{};
  std::vector<WizardStep> m_items;
  bool m_filled = false;
};

// Page 3b: the fields assigned to edit fields.
class FieldsPage : public SheetPage {
 public:
  explicit FieldsPage(CAFWizard& sheet) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Note(kIdFieldsNote));
    m_list = new CAssignFieldListBox(sheet.GetDesktop());
    m_list->setObjectName(QStringLiteral("assign"));
    layout->addWidget(m_list, 1);
  }
  void initializePage() override {
    CAFWizard* sheet = Sheet();
    // Rebuilt on each visit so the control lists match the current target; earlier assignments
    // carry over by label. Without a target, kNoWindow is passed.
    m_list->Rebuild(sheet->Entry(),
                    sheet->Target() ? sheet->Target()->GetWindow() : platform::kNoWindow);
  }
  bool validatePage() override {
    CAFWizard* sheet = Sheet();
    // The references picked in the list for the fields and the button become the setting's script.
    sheet->Setting().SetScriptFromDisplay(
        EditFieldScript(m_list->Fields(), m_list->ButtonReference()),
        ScriptObjectsOf(sheet->Entry()));
    return true;
  }

 private:
  CAssignFieldListBox* m_list;
};

// Last page: nextId() returns -1 here, so Finish ends the wizard.
class DonePage : public SheetPage {
 public:
  DonePage() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Note(kIdComplete));
    layout->addWidget(Note(kIdCompleteNote));
    layout->addStretch(1);
  }
};

}  // namespace

// --- the assignment list ---------------------------------------------------------------

CAssignFieldListBox::CAssignFieldListBox(platform::Desktop& desktop, QWidget* parent)
    : QTreeWidget(parent), m_desktop(desktop) {
  setRootIsDecorated(false);
  // The column titles come from one tab-separated resource string.
  setHeaderLabels(LoadQString(kIdColumns).split(QLatin1Char('\t')));
  setColumnWidth(0, 200);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // The finder stays hidden: the list drives it from its own mouse events, and it reports back
  // through dragEnded or dragCancelled.
  m_finder = new CWindowFinderTool(desktop, {}, kTipControl, this);
  m_finder->hide();
  connect(m_finder, &CWindowFinderTool::dragEnded, this, [this](quint64 window) {
    // m_active is cleared before Assign so that the rows redrawn afterwards carry no highlight. A
    // drag ending on no window only clears the highlight.
    const int row = m_active;
    m_active = -1;
    if (window != platform::kNoWindow) Assign(row, window);
    ShowRows();
  });
  connect(m_finder, &CWindowFinderTool::dragCancelled, this, [this] {
    m_active = -1;
    ShowRows();
  });
}

// References are kept for labels that appear again, so assignments survive a rebuild. With
// duplicate labels, the last old match wins.
void CAssignFieldListBox::Rebuild(const CEntry& entry, WindowHandle target) {
  std::vector<FieldAssignment> fields;
  for (const auto& object : entry.GetDataObjects()) {
    if (!OfferedByWizard(*object)) continue;
    FieldAssignment field{object->GetLabel().ToU16String(), {}};
    for (const FieldAssignment& old : m_fields) {
      if (old.label == field.label) field.reference = old.reference;
    }
    fields.push_back(std::move(field));
  }
  m_fields = std::move(fields);
  LookAtControls(m_desktop, [&] {
    // Handles and references are parallel vectors, so ReferenceOf maps index k of the handles to
    // index k of the references.
    ListControlReferences(m_desktop, target, kKindEdit, &m_editReferences, &m_editHandles);
    ListControlReferences(m_desktop, target, kKindButton, &m_buttonReferences, &m_buttonHandles);
  });
  FinderSettings settings;
  // Fresh settings with the target as parent replace the earlier ones, including any accept filter
  // set by BeginAssign.
  settings.parent = target;
  m_finder->SetSettings(settings);
  ShowRows();
}

void CAssignFieldListBox::ShowRows() {
  // The rows are rebuilt from m_fields and m_button each time. Row k is field k, and the button
  // row follows the last field.
  clear();
  const QIcon symbol = FinderSymbol();
  for (const FieldAssignment& field : m_fields) {
    auto* item = new QTreeWidgetItem(this, {ToQString(field.label), ToQString(field.reference)});
    item->setIcon(0, symbol);
  }
  auto* button = new QTreeWidgetItem(this, {LoadQString(kIdClickButton), ToQString(m_button)});
  button->setIcon(0, symbol);
  if (!m_fields.empty()) {
    // The row below the last field begins the part of the button.
    QFont font = button->font(0);
    font.setItalic(true);
    button->setFont(0, font);
  }
  // The bounds check skips the highlight when m_active is -1. The colors are set on the items, so
  // the selection is left unchanged.
  if (m_active >= 0 && m_active < topLevelItemCount()) {
    for (int c = 0; c < 2; ++c) {
      topLevelItem(m_active)->setBackground(c, palette().brush(QPalette::Highlight));
      topLevelItem(m_active)->setForeground(c, palette().brush(QPalette::HighlightedText));
    }
  }
}

std::optional<std::u16string> CAssignFieldListBox::ReferenceOf(int row,
                                                               WindowHandle control) const {
  // The button row looks among buttons and other rows among edit fields, so a control of the wrong
  // kind gives no reference. Example: with edit handles {A, B} and references {"e1", "e2"},
  // control B gives "e2".
  const bool buttonRow = row == ButtonRow();
  const std::vector<WindowHandle>& handles = buttonRow ? m_buttonHandles : m_editHandles;
  const std::vector<std::u16string>& references = buttonRow ? m_buttonReferences : m_editReferences;
  auto it = std::find(handles.begin(), handles.end(), control);
  if (it == handles.end()) return std::nullopt;
  return references[static_cast<std::size_t>(it - handles.begin())];
}

bool CAssignFieldListBox::Assign(int row, WindowHandle control) {
  // A row outside 0 to the button row, or a control not listed for the row's kind, is refused, and
  // nothing changes.
  if (row < 0 || row > ButtonRow()) return false;
  const std::optional<std::u16string> reference = ReferenceOf(row, control);
  if (!reference) return false;
  if (row == ButtonRow()) {
    m_button = *reference;
  } else {
    m_fields[static_cast<std::size_t>(row)].reference = *reference;
  }
  ShowRows();
  return true;
}

void CAssignFieldListBox::BeginAssign(int row) {
  // Ignored while a drag runs, so a second press cannot switch rows midway.
  if (row < 0 || row > ButtonRow() || m_finder->IsDragging()) return;
  m_active = row;
  FinderSettings settings = m_finder->Settings();
  // Only the controls listed for the row's kind are candidates.
  const std::vector<WindowHandle> accepted = row == ButtonRow() ? m_buttonHandles : m_editHandles;
  settings.accept = [accepted](WindowHandle window) {
    return std::find(accepted.begin(), accepted.end(), window) != accepted.end();
  };
  m_finder->SetSettings(settings);
  // The active row is highlighted before the drag starts, so the highlight shows throughout the
  // drag.
  ShowRows();
  m_finder->BeginDrag();
}

void CAssignFieldListBox::MoveAssign(const QPoint& desktopPos) {
  m_finder->MoveTo(desktopPos);
}

void CAssignFieldListBox::EndAssign(bool cancel) {
  m_finder->EndDrag(cancel);
}

std::vector<FieldAssignment> CAssignFieldListBox::Fields() const {
  return m_fields;
}

void CAssignFieldListBox::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // A left press within the symbol width starts assigning that row. Grabbing the mouse keeps move
  // and release events coming here while the cursor is over other windows.
  if (event->button() == Qt::LeftButton && index.isValid() &&
      event->position().x() < kFinderSymbolWidth + indentation() * 0) {
    BeginAssign(index.row());
    grabMouse(Qt::CrossCursor);
    return;
  }
  // A right press during a drag cancels it; dragCancelled then clears the highlight and leaves the
  // reference unchanged.
  if (event->button() == Qt::RightButton && m_finder->IsDragging()) {
    releaseMouse();
    EndAssign(true);
    return;
  }
  QTreeWidget::mousePressEvent(event);
}

void CAssignFieldListBox::mouseMoveEvent(QMouseEvent* event) {
  if (m_finder->IsDragging()) {
    // Global positions are converted to desktop coordinates before the finder sees them.
    MoveAssign(ToDesktopPoint(event->globalPosition().toPoint()));
    return;
  }
  QTreeWidget::mouseMoveEvent(event);
}

void CAssignFieldListBox::mouseReleaseEvent(QMouseEvent* event) {
  // Only the left button ends the drag with a result, and the finder then emits dragEnded with the
  // window found.
  if (m_finder->IsDragging() && event->button() == Qt::LeftButton) {
    releaseMouse();
    EndAssign(false);
    return;
  }
  QTreeWidget::mouseReleaseEvent(event);
}

// --- the sheet -------------------------------------------------------------------------------

CAFWizard::CAFWizard(platform::Desktop& desktop, CAutoFillData& setting, const CEntry& entry,
                     QWidget* parent)
    : QWizard(parent), m_desktop(desktop), m_setting(setting), m_entry(entry) {
  setWindowTitle(LoadQString(kIdTitle));
  setWizardStyle(QWizard::ClassicStyle);
  setOption(QWizard::NoBackButtonOnStartPage, true);
  setButtonText(QWizard::BackButton, LoadQString(kIdBack));
  setButtonText(QWizard::NextButton, LoadQString(kIdNext));
  setButtonText(QWizard::CommitButton, LoadQString(kIdNext));  // (no page commits)
  setButtonText(QWizard::FinishButton, LoadQString(kIdFinish));
  setButtonText(QWizard::CancelButton, LoadQString(kIdCancel));
  setPage(kPageTarget, new TargetPage(*this));
  setPage(kPageMode, new ModePage);
  setPage(kPageKeys, new KeysPage);
  setPage(kPageFields, new FieldsPage(*this));
  setPage(kPageDone, new DonePage);
  setStartId(kPageTarget);
  // The title follows the page: page ids from kPageTarget to kPageDone index kIdPageCaptions from
  // 0, and other ids keep the old title.
  connect(this, &QWizard::currentIdChanged, this, [this](int id) {
    if (id >= kPageTarget && id <= kPageDone) {
      setWindowTitle(LoadQString(kIdPageCaptions[id - kPageTarget]));
    }
  });
  // Replaces the wizard title set first, so the start page opens with its own caption.
  setWindowTitle(LoadQString(kIdPageCaptions[0]));
  resize(520, 400);
}

CAFWizard::~CAFWizard() = default;

// The setting and m_target change only after Refresh succeeds and the owner check passes; on
// failure the earlier target and setting stay.
bool CAFWizard::DefineTarget(WindowHandle window) {
  auto info = std::make_unique<CWindowInfo>(m_desktop, window);
  if (!info->Refresh(window)) return false;
  // Another user's window (or one of an unknown owner) is no target: the
  // setting would fill it.
  if (const uint32_t refusal = OwnerRefusal(m_desktop, window)) {
    const std::u16string message = RefusalMessage(refusal);
    MessageBox(this, std::u16string_view(message), QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  DefineTargetWindow(m_setting, *info, m_desktop.ComputerName());
  m_target = std::move(info);
  return true;
}

CWindowFinderTool* CAFWizard::FinderTool() const {
  // These accessors find widgets by the object names the pages set, so a name must be changed in
  // both places.
  return page(kPageTarget)->findChild<CWindowFinderTool*>(QStringLiteral("finder"));
}

QComboBox* CAFWizard::ModeList() const {
  return page(kPageMode)->findChild<QComboBox*>(QStringLiteral("mode"));
}

QComboBox* CAFWizard::StepList(int step) const {
  return page(kPageKeys)->findChild<QComboBox*>(QStringLiteral("step%1").arg(step));
}

CAssignFieldListBox* CAFWizard::AssignList() const {
  return page(kPageFields)->findChild<CAssignFieldListBox*>(QStringLiteral("assign"));
}

// Example: with the mode at kWizardEditFields the pages run target, mode, fields, done; any other
// mode runs target, mode, keys, done.
int CAFWizard::nextId() const {
  switch (currentId()) {
    case kPageTarget:
      return kPageMode;
    case kPageMode:
      return ModeList()->currentIndex() == kWizardEditFields ? kPageFields : kPageKeys;
    case kPageKeys:
    case kPageFields:
      return kPageDone;
    default:
      return -1;
  }
}

void CAFWizard::done(int result) {
  // Name and action are set only on Finish. On Cancel the setting keeps whatever DefineTarget and
  // the page validations already wrote into it.
  if (result == QDialog::Accepted) {
    m_setting.SetName(LoadString(kIdSettingName));
    m_setting.m_action = kAFMessageThenScript;
  }
  QWizard::done(result);
}

}  // namespace quillock
