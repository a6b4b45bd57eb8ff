/*
 * Runs the "Edit TAN List" dialog and its two helper dialogs. The list dialog copies the object's
 * TANs into a list object of its own, shows one tree row per TAN and edits only that copy through
 * the Edit, Add, Index, Delete and Release buttons, each of which refreshes the affected rows
 * afterwards. Accepting writes the copied vector and the iTAN box back to the object; cancelling
 * discards them. "Add new TANs" turns pasted text into TANs of the chosen field layout. "Index
 * TANs" chooses which TANs are numbered and from which start number, and remembers the choice in
 * the settings store.
 */
#include "shell/tools/tan_list_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/settings.h"
#include "printing/text_table_printer.h"
#include "shell/app/settings.h"
#include "shell/binding/dx_data.h"
#include "shell/common/buddy_label.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/printing/print_run.h"
#include "shell/tools/edit_tan_dlg.h"

namespace quillock {

namespace {
constexpr uint32_t kIdTitle = 21162;       // "Edit TAN List"
constexpr uint32_t kIdColumns = 21163;     // "Index\tTAN\tBEN\tUsage\tAmount\tNote"
constexpr uint32_t kIdEdit = 21164;        // "&Edit..."
constexpr uint32_t kIdAdd = 21165;         // "&Add..."
constexpr uint32_t kIdIndexTans = 21166;   // "Index..."
constexpr uint32_t kIdDelete = 21167;      // "&Delete"
constexpr uint32_t kIdRelease = 21168;     // "&Release"
constexpr uint32_t kIdPrint = 21169;       // "&Print"
constexpr uint32_t kIdITan = 21170;        // "Use iTAN method"
constexpr uint32_t kIdFree = 21171;        // "<free>"
constexpr uint32_t kIdAskDelete = 21172;   // "Do you want to delete the selected TAN(s)?"
constexpr uint32_t kIdNoneUsed = 21173;    // "No used TANs are selected."
constexpr uint32_t kIdAskRelease = 21174;  // "Do you want to release the selected TAN(s)?"
constexpr uint32_t kIdAddTitle = 21176;    // "Add new TANs"
constexpr uint32_t kIdValuesAre = 21177;   // "Values are"
// The four combo entries of "Values are", in this order; the combo index is cast straight to
// TanFields, so the order must match that enum.
constexpr uint32_t kIdFieldNames[4] = {21178, 21179, 21180, 21181};
constexpr uint32_t kIdPasteLabel = 21182;  // "Type or paste the TANs:"
constexpr uint32_t kIdIndexTitle = 21183;  // "Index TANs"
// The three radio buttons of "Give numbers"; a button's position is cast to TanIndexOption, and
// the third one applies only to a selection.
constexpr uint32_t kIdIndexOptions[3] = {21184, 21185, 21186};
constexpr uint32_t kIdStartNumber = 21187;  // "Start with number:"
constexpr uint32_t kIdGiveNumbers = 21196;  // "Give numbers"
// Settings section and keys; the stored values are clamped when read back, because the store may
// hold any integer.
constexpr char16_t kSettings[] = u"Settings";
constexpr char16_t kAddFieldsKey[] = u"AddTANFields";
constexpr char16_t kIndexOptionKey[] = u"TANIndexOption";

// Standard OK/Cancel box wired to the dialog's accept and reject, so an accept() override such as
// CTANListDlg's runs on OK.
QDialogButtonBox* OkCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

// Turns a secure TAN field into a Qt string for display in a row.
QString Text(const SecureString& text) {
  return ToQString(text.view());
}
}  // namespace

// --- "Add new TANs" ---------------------------------------------------------------------

CAddTansDlg::CAddTansDlg(QWidget* parent)
    : QDialog(parent), m_text(new QPlainTextEdit(this)), m_fields(new QComboBox(this)) {
  setWindowTitle(LoadQString(kIdAddTitle));
  setObjectName(QStringLiteral("Dlg141"));
  for (uint32_t id : kIdFieldNames) m_fields->addItem(LoadQString(id));
  // A stored value outside 0..3 is clamped, so for example 7 selects the last entry instead of
  // leaving the combo with no selection.
  m_fields->setCurrentIndex(
      std::clamp(settings::Store().GetInt(kSettings, kAddFieldsKey, 0), 0, 3));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(BuddyLabel(kIdPasteLabel, m_text, this));
  layout->addWidget(m_text, 1);
  auto* form = new QFormLayout;
  form->addRow(BuddyLabel(kIdValuesAre, m_fields, this), m_fields);
  layout->addLayout(form);
  layout->addWidget(OkCancel(this));
  resize(360, 320);
}

// Writes a same-length run of spaces over the pasted text before clearing, so the editor's text
// buffer no longer holds the TANs.
CAddTansDlg::~CAddTansDlg() {
  // Pasted TANs leave no copy behind in the field.
  m_text->setPlainText(QString(m_text->toPlainText().size(), QLatin1Char(' ')));
  m_text->clear();
}

TanFields CAddTansDlg::Fields() const {
  return static_cast<TanFields>(m_fields->currentIndex());
}

// The pasted text is copied into a std::u16string for parsing and wiped afterwards; the return
// value is the count reported by AddTansFromText.
size_t CAddTansDlg::AddTo(CTANList& list) {
  std::u16string text = FromQString(m_text->toPlainText());
  const size_t added = AddTansFromText(list, text, Fields());
  SecureWipe(text);
  return added;
}

// --- "Index TANs" -----------------------------------------------------------------------

CIndexTansDlg::CIndexTansDlg(bool hasSelection, QWidget* parent)
    : QDialog(parent), m_start(new QSpinBox(this)) {
  setWindowTitle(LoadQString(kIdIndexTitle));
  setObjectName(QStringLiteral("Dlg237"));
  auto* group = new QGroupBox(LoadQString(kIdGiveNumbers), this);
  auto* options = new QVBoxLayout(group);
  for (int i = 0; i < 3; ++i) {
    m_options[i] = new QRadioButton(LoadQString(kIdIndexOptions[i]), group);
    options->addWidget(m_options[i]);
  }
  // The last choice is read back and clamped to 0..2. "Selected TANs" (2) is disabled when nothing
  // is selected and falls back to 0: a stored 2 with no selection opens with the first option
  // checked.
  int option = std::clamp(settings::Store().GetInt(kSettings, kIndexOptionKey, 0), 0, 2);
  m_options[2]->setEnabled(hasSelection);
  if (option == 2 && !hasSelection) option = 0;
  m_options[option]->setChecked(true);
  m_start->setRange(1, 9999);
  // The shared counter may be outside the spin box's 1..9999 range, so it is clamped before being
  // shown.
  m_start->setValue(std::clamp(TanIndexCounter(), 1, 9999));
  auto* form = new QFormLayout;
  form->addRow(BuddyLabel(kIdStartNumber, m_start, this), m_start);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(form);
  layout->addWidget(OkCancel(this));
}

// Returns the position of the checked button; when none is checked it falls back to numbering
// every TAN.
TanIndexOption CIndexTansDlg::Option() const {
  for (int i = 0; i < 3; ++i) {
    if (m_options[i]->isChecked()) return static_cast<TanIndexOption>(i);
  }
  return TanIndexOption::kEveryTan;
}

int32_t CIndexTansDlg::StartNumber() const {
  return m_start->value();
}

// --- "Edit TAN List" ----------------------------------------------------------------------

CTANListDlg::CTANListDlg(CTANList& list, QWidget* parent)
    : QDialog(parent),
      m_object(list),
      m_tans(m_copy.GetTANs()),
      m_list(new QTreeWidget(this)),
      m_edit(new QPushButton(LoadQString(kIdEdit), this)),
      m_add(new QPushButton(LoadQString(kIdAdd), this)),
      m_indexTans(new QPushButton(LoadQString(kIdIndexTans), this)),
      m_delete(new QPushButton(LoadQString(kIdDelete), this)),
      m_release(new QPushButton(LoadQString(kIdRelease), this)),
      m_print(new QPushButton(LoadQString(kIdPrint), this)),
      m_iTan(new QCheckBox(LoadQString(kIdITan), this)) {
  setWindowTitle(LoadQString(kIdTitle));
  setObjectName(QStringLiteral("Dlg140"));
  // m_tans already refers to m_copy's vector. The key object is set first so that TANs added
  // through m_copy get the edited list's key. The next line then copies the object's TANs into
  // that vector.
  m_copy.SetKeyObject(list.GetKeyObject());
  m_tans = list.GetTANs();
  m_iTan->setChecked(list.IsITAN());

  m_list->setColumnCount(6);
  // The column titles come as one tab-separated string, split into the six headers in Column
  // order.
  m_list->setHeaderLabels(LoadQString(kIdColumns).split(QLatin1Char('\t')));
  m_list->setRootIsDecorated(false);
  m_list->setUniformRowHeights(true);
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list->setAllColumnsShowFocus(true);
  m_list->header()->setStretchLastSection(true);
  FillRows();

  auto* layout = new QGridLayout(this);
  layout->addWidget(m_list, 0, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  // autoDefault is turned off so that focusing one of these buttons does not make it the button
  // that Enter presses.
  for (QPushButton* button : {m_edit, m_add, m_indexTans, m_delete, m_release, m_print}) {
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  layout->addLayout(buttons, 1, 0, 1, 2);
  layout->addWidget(m_iTan, 2, 0);
  auto* okCancel = OkCancel(this);
  layout->addWidget(okCancel, 2, 1);
  layout->setRowStretch(0, 1);

  connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CTANListDlg::UpdateButtons);
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnEdit(); });
  connect(m_edit, &QPushButton::clicked, this, &CTANListDlg::OnEdit);
  connect(m_add, &QPushButton::clicked, this, &CTANListDlg::OnAdd);
  connect(m_indexTans, &QPushButton::clicked, this, &CTANListDlg::OnIndex);
  connect(m_delete, &QPushButton::clicked, this, &CTANListDlg::OnDelete);
  connect(m_release, &QPushButton::clicked, this, &CTANListDlg::OnRelease);
  connect(m_print, &QPushButton::clicked, this, &CTANListDlg::OnPrint);
  // Sets the initial enabled state, because selection changes are signalled only after
  // construction.
  UpdateButtons();
  resize(640, 420);
}

CTANListDlg::~CTANListDlg() = default;

// Rebuilds every item, so that row i always shows m_tans[i]. SelectedRows, FillRow and the Tan
// tools rely on this because they pass row numbers as vector indices.
void CTANListDlg::FillRows() {
  m_list->clear();
  for (size_t i = 0; i < m_tans.size(); ++i) {
    // The new item is appended at the end of the list, so its index is i, which FillRow then looks
    // up.
    new QTreeWidgetItem(m_list);
    FillRow(i);
  }
  FitColumns();
  UpdateButtons();
}

// Stops before kNote (5), so only columns 0 to 4 are fitted and the note keeps the stretched last
// section.
void CTANListDlg::FitColumns() {
  for (int column = 0; column < kNote; ++column) m_list->resizeColumnToContents(column);
}

void CTANListDlg::FillRow(size_t row) {
  QTreeWidgetItem* item = m_list->topLevelItem(static_cast<int>(row));
  const CTAN& tan = m_tans[row];
  item->setText(kIndex, Text(tan.GetIndex()));
  item->setText(kTan, Text(tan.GetTAN()));
  item->setText(kBen, Text(tan.GetBEN()));
  // A free TAN shows the "<free>" text. A used one shows its stored usage time converted to UTC,
  // then to local time, in the locale's short format.
  item->setText(kUsage, tan.IsFree()
                            ? LoadQString(kIdFree)
                            : QLocale().toString(FileTimeToUtc(tan.GetUsageTime()).toLocalTime(),
                                                 QLocale::ShortFormat));
  item->setText(kAmount, Text(tan.GetAmount()));
  // The note is passed through TanNoteForRow before display rather than shown as stored.
  item->setText(kNote, ToQString(TanNoteForRow(tan.GetNote().view())));
}

std::vector<size_t> CTANListDlg::SelectedRows() const {
  std::vector<size_t> rows;
  for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
    if (m_list->topLevelItem(i)->isSelected()) rows.push_back(static_cast<size_t>(i));
  }
  return rows;
}

// Edit needs exactly one selected row, while Delete and Release need at least one. Add, Index and
// Print are never disabled here.
void CTANListDlg::UpdateButtons() {
  const size_t selected = SelectedRows().size();
  m_edit->setEnabled(selected == 1);
  m_delete->setEnabled(selected >= 1);
  m_release->setEnabled(selected >= 1);
}

void CTANListDlg::OnEdit() {
  const std::vector<size_t> rows = SelectedRows();
  if (rows.size() != 1) return;
  // The focused row (the one selected).
  const size_t row = rows.front();
  CEditTANDlg dialog(m_tans[row], this);
  if (dialog.exec() != QDialog::Accepted) return;
  FillRow(row);
  FitColumns();
}

// Reads the texts straight from the tree, so the printout matches the screen, including "<free>"
// and the local times.
void CTANListDlg::OnPrint() {
  QStringList heading;
  for (int c = 0; c < m_list->columnCount(); ++c) heading << m_list->headerItem()->text(c);
  std::vector<QStringList> rows;
  for (int r = 0; r < m_list->topLevelItemCount(); ++r) {
    QStringList row;
    for (int c = 0; c < m_list->columnCount(); ++c) row << m_list->topLevelItem(r)->text(c);
    rows.push_back(std::move(row));
  }
  PTextTablePrinter table(std::move(heading), std::move(rows));
  QPrinter printer(QPrinter::HighResolution);
  bool selection = false;
  // Cancelling the printer dialog ends here, before the print settings are loaded.
  if (!AskForPrinter(this, printer, false, &selection, m_printDialogHook)) return;
  PPrintSettings settings;
  settings.Load(settings::Store());
  RunPrintJob(this, printer,
              [&](QPagedPaintDevice& device, const QString& jobName, PPrintJob::Progress progress) {
                return table.Print(device, settings, jobName, std::move(progress));
              });
}

// Adds into m_copy, whose TAN vector is m_tans. All rows are rebuilt because the row count
// changes.
void CTANListDlg::OnAdd() {
  CAddTansDlg dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  dialog.AddTo(m_copy);
  FillRows();
}

// The current selection decides whether the "selected" option is offered and is passed on for that
// option. Only rows that IndexTans returns are refreshed.
void CTANListDlg::OnIndex() {
  const std::vector<size_t> selected = SelectedRows();
  CIndexTansDlg dialog(!selected.empty(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  // TanIndexCounter is a reference to the shared counter, so the chosen start number is written
  // back to it before indexing.
  int32_t& counter = TanIndexCounter();
  counter = dialog.StartNumber();
  for (size_t row : IndexTans(m_tans, dialog.Option(), selected, counter)) FillRow(row);
  FitColumns();
  // The chosen option is stored only after OK, so that the next dialog opens with it.
  settings::Store().WriteInt(kSettings, kIndexOptionKey, static_cast<int32_t>(dialog.Option()));
}

// The question defaults to No. After deleting, all rows are rebuilt because the later rows move up
// and their indices change.
void CTANListDlg::OnDelete() {
  const std::vector<size_t> rows = SelectedRows();
  if (rows.empty()) return;
  if (MessageBox(this, kIdAskDelete, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                 QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  DeleteTans(m_tans, rows);
  FillRows();
}

// Only used TANs can be released. If every selected row is already free (for example two "<free>"
// rows), or nothing is selected, the user gets a message and nothing changes.
void CTANListDlg::OnRelease() {
  const std::vector<size_t> rows = SelectedRows();
  if (std::none_of(rows.begin(), rows.end(), [this](size_t i) { return !m_tans[i].IsFree(); })) {
    MessageBox(this, kIdNoneUsed);
    return;
  }
  if (MessageBox(this, kIdAskRelease, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                 QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  for (size_t row : ReleaseTans(m_tans, rows)) FillRow(row);
  FitColumns();
}

// Writes the working vector and the iTAN flag back into the edited object. Only OK reaches this,
// so Cancel leaves the object unchanged.
void CTANListDlg::accept() {
  m_object.GetTANs() = m_tans;
  m_object.SetITAN(m_iTan->isChecked());
  QDialog::accept();
}

// True only when the dialog was accepted, which is also the only case in which the list object was
// changed.
bool RunTanListDialog(QWidget* parent, CTANList& list) {
  CTANListDlg dialog(list, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace quillock
