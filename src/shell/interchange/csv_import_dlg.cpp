/*
 * Two dialogs work over one CCsvImport held by reference: CImportCSVDlg shows the parse settings,
 * the column list and a read-only preview, and CColumnDataDlg edits a single column. A change to
 * separator, qualifier or header goes straight into the import through SetSettings and is followed
 * by FillColumns, which resets the preview model and rebuilds the column list from the import's
 * current columns. Column edits pass through EditColumn, to a test hook or to the column dialog,
 * and are stored back into the import. OK refuses a file without columns and records the chosen
 * preview rows as record indexes for Selection.
 */
#include "shell/interchange/csv_import_dlg.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/paths.h"
#include "interchange/interchange_ids.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"

namespace quillock {
namespace {

constexpr uint32_t kIdTitle = 21239;           // "Import Comma Separated File"
constexpr uint32_t kIdFileName = 21240;        // "Filename:"
constexpr uint32_t kIdSeparator = 21241;       // "&Separator:"
constexpr uint32_t kIdQualifier = 21242;       // "&Text qualifier:"
constexpr uint32_t kIdHeader = 21243;          // "&First line has column header"
constexpr uint32_t kIdColumns = 21244;         // "Columns"
constexpr uint32_t kIdNumber = 21245;          // "Number"
constexpr uint32_t kIdPrompt = 21246;          // "Prompt"
constexpr uint32_t kIdType = 21247;            // "Type"
constexpr uint32_t kIdImport = 21248;          // "Import"
constexpr uint32_t kIdColumnSettings = 21249;  // "&Column Settings..."
constexpr uint32_t kIdPreview = 21250;         // "Data Preview"
constexpr uint32_t kIdAll = 21251;             // "Import &all data"
constexpr uint32_t kIdSelected = 21252;        // "Import se&lected data"
constexpr uint32_t kIdColumnTitle = 21253;     // "Column Data"
constexpr uint32_t kIdColumnPrompt = 21254;    // "&Prompt:"
constexpr uint32_t kIdColumnType = 21255;      // "&Type:"
constexpr uint32_t kIdColumnExclude = 21256;   // "Do &not import this column"
constexpr uint32_t kIdHelp = 32562;            // "&Help"

// One hook is shared by every import dialog in the process; while it holds a function, EditColumn
// calls it instead of opening CColumnDataDlg, and an empty function brings the dialog back.
CImportCSVDlg::ColumnEditor& ColumnEditorHook() {
  static CImportCSVDlg::ColumnEditor hook;
  return hook;
}

QString SecureToQ(const SecureString& text) {
  return ToQString(text.view());
}

}  // namespace

// The records as a table: the first record is the header when the file has one.
class CCsvPreviewModel : public QAbstractTableModel {
 public:
  // Holds a reference, so the import must outlive the model; the views see a reparse only after
  // Reset, which FillColumns calls.
  explicit CCsvPreviewModel(const CCsvImport& csv, QObject* parent)
      : QAbstractTableModel(parent), m_csv(csv) {}
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override {
    if (parent.isValid()) return 0;
    // Rows start at FirstDataRecord: with 11 records and a first data record of 1, the table shows
    // 10 rows and leaves out the header.
    return static_cast<int>(m_csv.Records().size() - m_csv.FirstDataRecord());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_csv.Columns().size());
  }
  // Maps a preview row to a record index; accept stores these indexes rather than row numbers, so
  // with FirstDataRecord 1, row 0 is stored as record 1.
  size_t Record(int row) const { return static_cast<size_t>(row) + m_csv.FirstDataRecord(); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const auto& fields = m_csv.Records()[Record(index.row())];
    if (static_cast<size_t>(index.column()) >= fields.size()) return QString();
    QString text = SecureToQ(fields[static_cast<size_t>(index.column())]);
    text.replace(QLatin1Char('\n'), QChar(0x21B5));  // a line end shown as one mark
    return text;
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    // Rows are numbered from 1; the horizontal header shows each column's name, and a section
    // outside the columns shows nothing.
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || static_cast<size_t>(section) >= m_csv.Columns().size()) return {};
    return ToQString(m_csv.Columns()[static_cast<size_t>(section)].name);
  }

 private:
  const CCsvImport& m_csv;
};

// --- column dialog --------------------------------------------------------------------

CColumnDataDlg::CColumnDataDlg(const CCsvColumn& column, QWidget* parent)
    : QDialog(parent), m_column(column) {
  setObjectName(QStringLiteral("Dlg205"));
  setWindowTitle(LoadQString(kIdColumnTitle));
  m_prompt = new QLineEdit(ToQString(column.prompt));
  m_type = new QComboBox;
  for (CsvColumnType type : CsvColumnTypes()) m_type->addItem(ToQString(CsvTypeText(type)));
  auto types = CsvColumnTypes();
  // Items follow CsvColumnTypes in order, so an item index is a position in that list; a type not
  // found gives the list's size, an index past the last item.
  m_type->setCurrentIndex(
      static_cast<int>(std::find(types.begin(), types.end(), column.type) - types.begin()));
  m_exclude = new QCheckBox(LoadQString(kIdColumnExclude));
  m_exclude->setChecked(column.excluded);
  auto* form = new QFormLayout;
  auto* promptLabel = new QLabel(LoadQString(kIdColumnPrompt));
  promptLabel->setBuddy(m_prompt);
  auto* typeLabel = new QLabel(LoadQString(kIdColumnType));
  typeLabel->setBuddy(m_type);
  form->addRow(promptLabel, m_prompt);
  form->addRow(typeLabel, m_type);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(m_exclude);
  setMinimumWidth(320);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CCsvColumn CColumnDataDlg::Column() const {
  // Starts from the stored copy, so the name and other fields this dialog does not show pass
  // through unchanged.
  CCsvColumn column = m_column;
  column.prompt = FromQString(m_prompt->text());
  // std::max turns index -1, no item selected, into the first type.
  column.type = CsvColumnTypes()[static_cast<size_t>(std::max(0, m_type->currentIndex()))];
  column.excluded = m_exclude->isChecked();
  return column;
}

// --- the import dialog ------------------------------------------------------------------

CImportCSVDlg::CImportCSVDlg(CCsvImport& csv, QWidget* parent) : QDialog(parent), m_csv(csv) {
  setObjectName(QStringLiteral("Dlg183"));
  setWindowTitle(LoadQString(kIdTitle));
  setSizeGripEnabled(true);
  auto* fileName = new QLineEdit(ToQString(FromFsPath(csv.Path())));
  fileName->setReadOnly(true);
  m_separator = new QComboBox;
  // Editable, so any separator can be typed; SettingsFromControls takes text other than the three
  // loaded names as the separator itself.
  m_separator->setEditable(true);
  for (uint32_t id : {xids::kSeparatorComma, xids::kSeparatorTab, xids::kSeparatorSemicolon})
    m_separator->addItem(LoadQString(id));
  m_qualifier = new QComboBox;
  // ShowSettings and SettingsFromControls both rely on this order: index 0 is the double quote, 1
  // the single quote, 2 none.
  m_qualifier->addItems(
      {QStringLiteral("\""), QStringLiteral("'"), LoadQString(xids::kQualifierNone)});
  m_header = new QCheckBox(LoadQString(kIdHeader));

  m_columns = new QTreeWidget;
  m_columns->setRootIsDecorated(false);
  m_columns->setHeaderLabels({LoadQString(kIdNumber), LoadQString(kIdPrompt), LoadQString(kIdType),
                              LoadQString(kIdImport)});
  m_columns->setSelectionMode(QAbstractItemView::SingleSelection);
  auto* columnSettings = new QPushButton(LoadQString(kIdColumnSettings));
  columnSettings->setAutoDefault(false);

  m_model = new CCsvPreviewModel(m_csv, this);
  m_preview = new QTableView;
  m_preview->setModel(m_model);
  m_preview->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_preview->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_preview->horizontalHeader()->setSectionsClickable(true);
  m_preview->verticalHeader()->setDefaultSectionSize(m_preview->fontMetrics().height() + 6);

  m_all = new QRadioButton(LoadQString(kIdAll));
  m_selected = new QRadioButton(LoadQString(kIdSelected));
  m_all->setChecked(true);

  auto* top = new QGridLayout;
  top->addWidget(new QLabel(LoadQString(kIdFileName)), 0, 0);
  top->addWidget(fileName, 0, 1, 1, 3);
  auto* separatorLabel = new QLabel(LoadQString(kIdSeparator));
  separatorLabel->setBuddy(m_separator);
  auto* qualifierLabel = new QLabel(LoadQString(kIdQualifier));
  qualifierLabel->setBuddy(m_qualifier);
  top->addWidget(separatorLabel, 1, 0);
  top->addWidget(m_separator, 1, 1);
  top->addWidget(qualifierLabel, 1, 2);
  top->addWidget(m_qualifier, 1, 3);
  top->addWidget(m_header, 2, 0, 1, 4);
  top->setColumnStretch(1, 1);
  top->setColumnStretch(3, 1);

  auto* columnsBox = new QGroupBox(LoadQString(kIdColumns));
  auto* columnsLayout = new QVBoxLayout(columnsBox);
  columnsLayout->addWidget(m_columns);
  auto* columnButtons = new QHBoxLayout;
  columnButtons->addStretch(1);
  columnButtons->addWidget(columnSettings);
  columnsLayout->addLayout(columnButtons);

  auto* previewBox = new QGroupBox(LoadQString(kIdPreview));
  auto* previewLayout = new QVBoxLayout(previewBox);
  previewLayout->addWidget(m_preview);
  auto* which = new QHBoxLayout;
  which->addWidget(m_all);
  which->addWidget(m_selected);
  which->addStretch(1);
  previewLayout->addLayout(which);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QPushButton* help = buttons->addButton(LoadQString(kIdHelp), QDialogButtonBox::HelpRole);
  // The button is added but disabled, and the F1 handler looks only for enabled Help buttons, so
  // F1 does not press it.
  help->setEnabled(false);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(columnsBox, 2);
  layout->addWidget(previewBox, 3);
  layout->addWidget(buttons);
  resize(640, 600);

  // The controls are filled before the change signals are connected, so building the dialog does
  // not call SetSettings or reparse the file.
  ShowSettings(m_csv.Settings());
  FillColumns();
  connect(m_separator, &QComboBox::currentTextChanged, this, &CImportCSVDlg::OnSettingsChanged);
  connect(m_qualifier, &QComboBox::currentIndexChanged, this, &CImportCSVDlg::OnSettingsChanged);
  connect(m_header, &QCheckBox::toggled, this, &CImportCSVDlg::OnSettingsChanged);
  // With no current item, column 0 is edited; EditColumn returns at once when there are no
  // columns.
  connect(columnSettings, &QPushButton::clicked, this, [this] {
    QTreeWidgetItem* item = m_columns->currentItem();
    EditColumn(item ? m_columns->indexOfTopLevelItem(item) : 0);
  });
  connect(m_columns, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { EditColumn(m_columns->indexOfTopLevelItem(item)); });
  // A click on a preview column's header opens the same editor, with the section number as the
  // column index.
  connect(m_preview->horizontalHeader(), &QHeaderView::sectionClicked, this,
          &CImportCSVDlg::EditColumn);
  connect(buttons, &QDialogButtonBox::accepted, this, &CImportCSVDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CImportCSVDlg::reject);
}

CImportCSVDlg::~CImportCSVDlg() = default;

void CImportCSVDlg::SetColumnEditorHook(ColumnEditor editor) {
  ColumnEditorHook() = std::move(editor);
}

void CImportCSVDlg::ShowSettings(const CCsvSettings& settings) {
  // m_updating stops the change signals raised here from writing the shown values back into the
  // import and reparsing.
  m_updating = true;
  const std::u16string& separator = settings.separator;
  // The three known separators select their loaded names by index; any other separator appears as
  // typed text in the editable field.
  if (separator == u",") {
    m_separator->setCurrentIndex(0);
  } else if (separator == u"\t") {
    m_separator->setCurrentIndex(1);
  } else if (separator == u";") {
    m_separator->setCurrentIndex(2);
  } else {
    m_separator->setEditText(ToQString(separator));
  }
  m_qualifier->setCurrentIndex(settings.qualifier == u'"'    ? 0
                               : settings.qualifier == u'\'' ? 1
                                                             : 2);
  m_header->setChecked(settings.header);
  m_updating = false;
}

CCsvSettings CImportCSVDlg::SettingsFromControls() const {
  CCsvSettings settings;
  const QString text = m_separator->currentText();
  // Text equal to one of the loaded names counts as that separator, so the comma's name gives ",";
  // any other text, empty included, becomes the separator as typed.
  if (text == LoadQString(xids::kSeparatorComma)) {
    settings.separator = u",";
  } else if (text == LoadQString(xids::kSeparatorTab)) {
    settings.separator = u"\t";
  } else if (text == LoadQString(xids::kSeparatorSemicolon)) {
    settings.separator = u";";
  } else {
    settings.separator = FromQString(text);
  }
  const int qualifier = m_qualifier->currentIndex();
  settings.qualifier = qualifier == 0 ? u'"' : qualifier == 1 ? u'\'' : 0;
  settings.header = m_header->isChecked();
  return settings;
}

void CImportCSVDlg::OnSettingsChanged() {
  if (m_updating) return;
  // The import is updated first, since FillColumns reads its columns and records from it.
  m_csv.SetSettings(SettingsFromControls());
  FillColumns();
}

void CImportCSVDlg::FillColumns() {
  // Reset comes first so the view knows the new row and column counts before it measures columns.
  m_model->Reset();
  // Columns as wide as their first lines need (a long file is not measured).
  m_preview->horizontalHeader()->setResizeContentsPrecision(50);
  m_preview->resizeColumnsToContents();
  // The current column is kept by position and clamped to the new count: with the item at index 4
  // current and 3 columns after a reparse, the item at index 2 becomes current.
  const int current =
      m_columns->currentItem() ? m_columns->indexOfTopLevelItem(m_columns->currentItem()) : 0;
  m_columns->clear();
  const auto& columns = m_csv.Columns();
  for (size_t c = 0; c < columns.size(); ++c) {
    const CCsvColumn& column = columns[c];
    auto* item = new QTreeWidgetItem(m_columns);
    item->setText(0, QString::number(c + 1));
    item->setText(1,
                  IsSingleUseType(column.type) ? QString() : ToQString(column.EffectivePrompt()));
    item->setText(2, ToQString(CsvTypeColumnText(column.type)));
    item->setText(3, LoadQString(column.excluded ? xids::kNo : xids::kYes));
  }
  if (m_columns->topLevelItemCount() > 0)
    m_columns->setCurrentItem(
        m_columns->topLevelItem(std::min(current, m_columns->topLevelItemCount() - 1)));
  m_columns->resizeColumnToContents(0);
}

void CImportCSVDlg::EditColumn(int column) {
  // Out-of-range indexes, including -1 for an item not found, do nothing.
  if (column < 0 || static_cast<size_t>(column) >= m_csv.Columns().size()) return;
  CCsvColumn edited = m_csv.Columns()[static_cast<size_t>(column)];
  bool accepted;
  if (ColumnEditorHook()) {
    // The hook edits the copy in place and answers whether the edit counts as accepted; the import
    // changes only then.
    accepted = ColumnEditorHook()(edited);
  } else {
    CColumnDataDlg dialog(edited, this);
    accepted = dialog.exec() == QDialog::Accepted;
    if (accepted) edited = dialog.Column();
  }
  if (!accepted) return;
  // Prompt and exclusion are stored directly, while the type goes through SetColumnType; the
  // column's name is never taken from the edit.
  CCsvColumn& stored = m_csv.Columns()[static_cast<size_t>(column)];
  stored.prompt = edited.prompt;
  stored.excluded = edited.excluded;
  m_csv.SetColumnType(static_cast<size_t>(column), edited.type);
  FillColumns();
  m_columns->setCurrentItem(m_columns->topLevelItem(column));
}

const std::vector<size_t>* CImportCSVDlg::Selection() const {
  // Null means all records; the pointer refers to a member of this dialog, so it is valid only
  // while the dialog lives, and each accept refreshes it.
  return m_selected->isChecked() ? &m_selection : nullptr;
}

void CImportCSVDlg::accept() {
  if (m_csv.Columns().empty()) {
    // A file beyond the import's bounds says why it has no columns.
    if (!m_csv.LoadError().empty()) {
      MessageBox(this, ToQString(m_csv.LoadError()), QMessageBox::Ok, QMessageBox::Warning);
    } else {
      MessageBox(this, xids::kNoDataFound, QMessageBox::Ok, QMessageBox::Warning);
    }
    return;
  }
  // Cleared on each accept, so a second OK does not add to an earlier list.
  m_selection.clear();
  if (m_selected->isChecked()) {
    const QModelIndexList rows = m_preview->selectionModel()->selectedRows();
    // Rows become record indexes and are sorted, because the selection model's order need not be
    // table order; with the selected option and no rows, the list is empty, yet Selection still
    // returns it.
    for (const QModelIndex& index : rows) m_selection.push_back(m_model->Record(index.row()));
    std::sort(m_selection.begin(), m_selection.end());
  }
  QDialog::accept();
}

}  // namespace quillock
