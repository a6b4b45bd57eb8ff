/*
 * Lets the user pick an entry symbol from four sources, chosen by radio buttons, that all fill one
 * QListWidget grid. Built-in items keep their symbol number under kRoleSymbol. Custom items keep
 * an index into m_customs under kRoleCustom, and accept decides by which role is set. Icon files
 * and downloaded favicons both go through ReadIconFile and then ShowIcons. Favicons are fetched on
 * a CDownloadHelper worker that posts its results back to this dialog. ReceiveFavicon keeps a
 * result only if its number matches m_fetching, and ClearGrid resets that number, so results from
 * abandoned downloads are dropped.
 */
#include "shell/dialogs/load_icon_dlg.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/paths.h"
#include "interchange/download_helper.h"
#include "interchange/favicon_address.h"
#include "model/entry.h"
#include "model/icon_file.h"
#include "shell/common/images.h"
#include "shell/common/message_box.h"
#include "shell/common/qt_text.h"
#include "shell/common/symbols.h"
#include "shell/common/theme_icons.h"

namespace quillock {
namespace {

constexpr uint32_t kIdCaption = 22032;        // "Load Symbol"
constexpr uint32_t kIdBuiltIn = 22033;        // "Select &built-in icon"
constexpr uint32_t kIdExtracted = 22034;      // "Select icon that has already been &extracted"
constexpr uint32_t kIdFromFile = 22035;       // "E&xtract icon from"
constexpr uint32_t kIdNoExtracted = 22036;    // "The current document has no extracted icons."
constexpr uint32_t kIdNoneSelected = 22037;   // "No icon selected."
constexpr uint32_t kIdNoImages = 22038;       // "File contains no 16x16 icons"
constexpr uint32_t kIdInvalidFile = 22039;    // "Invalid icon file"
constexpr uint32_t kIdCannotOpen = 22040;     // "Cannot open file"
constexpr uint32_t kIdIconFilter = 22041;     // "Executables, Icons(*.exe; *.ico)|..."
constexpr uint32_t kIdBrowseTip = 22042;      // "Choose an icon file"
constexpr uint32_t kIdLoading = 20132;        // "Loading %1. Please wait.."
constexpr uint32_t kIdNoTempFile = 21994;     // "Cannot create temporary file."
constexpr uint32_t kIdFavicon = 21995;        // "Look for &favicon.ico at"
constexpr uint32_t kIdLoad = 21996;           // "&Load"
constexpr uint32_t kIdCannotLoad = 21997;     // "Cannot load %1"
constexpr uint32_t kIdNotWebAddress = 21998;  // "Please enter the address of a web site, ..."
// Used both as the grid size in icon mode and to compute the grid's minimum size.
const QSize kCell(124, 72);                   // a grid cell: a built-in symbol and its name
// Both limits go into the CDownloadOptions of the favicon downloader.
constexpr long kFaviconTimeoutSeconds = 20;
constexpr size_t kMaxFaviconBytes = 1024 * 1024;
constexpr int kRoleSymbol = Qt::UserRole;      // built-in: the symbol number
constexpr int kRoleCustom = Qt::UserRole + 1;  // custom: index into m_customs

}  // namespace

CLoadIconDlg::CLoadIconDlg(const CEntry* root, int32_t symbol, QWidget* parent)
    : QDialog(parent),
      m_root(root),
      m_builtIn(new QRadioButton(LoadQString(kIdBuiltIn), this)),
      m_extracted(new QRadioButton(LoadQString(kIdExtracted), this)),
      m_fromFile(new QRadioButton(LoadQString(kIdFromFile), this)),
      m_favicon(new QRadioButton(LoadQString(kIdFavicon), this)),
      m_path(new QLineEdit(this)),
      m_address(new QLineEdit(this)),
      m_grid(new QListWidget(this)),
      m_symbol(symbol) {
  setObjectName(QStringLiteral("DlgLoadIcon"));
  setWindowTitle(LoadQString(kIdCaption));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_builtIn);
  layout->addWidget(m_extracted);
  // The two sources with a field: fields and buttons in line.
  auto* sources = new QGridLayout;
  auto* browse = new QToolButton(this);
  browse->setIcon(ThemeIcon("document-open"));
  browse->setToolTip(LoadQString(kIdBrowseTip));
  auto* load = new QPushButton(LoadQString(kIdLoad), this);
  load->setAutoDefault(false);
  sources->addWidget(m_fromFile, 0, 0);
  sources->addWidget(m_path, 0, 1);
  sources->addWidget(browse, 0, 2, Qt::AlignLeft);
  sources->addWidget(m_favicon, 1, 0);
  sources->addWidget(m_address, 1, 1);
  sources->addWidget(load, 1, 2);
  sources->setColumnStretch(1, 1);
  layout->addLayout(sources);
  m_path->setObjectName(QStringLiteral("IconFilePath"));
  m_address->setObjectName(QStringLiteral("FaviconAddress"));
  m_address->setPlaceholderText(QStringLiteral("https://www.example.com/"));

  UseIconLayout();
  m_grid->setResizeMode(QListView::Adjust);
  m_grid->setIconSize(QSize(32, 32));
  m_grid->setWordWrap(true);
  m_grid->setTextElideMode(Qt::ElideNone);
  // Room for all the built-in symbols with their names: 6 by 4 cells.
  m_grid->setMinimumSize(
      6 * kCell.width() + 8 + m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
      4 * kCell.height() + 8);
  layout->addWidget(m_grid, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);

  connect(m_builtIn, &QRadioButton::clicked, this, [this] { ShowSource(Source::kBuiltIn); });
  connect(m_extracted, &QRadioButton::clicked, this, [this] { ShowSource(Source::kExtracted); });
  connect(m_fromFile, &QRadioButton::clicked, this, [this] { ShowSource(Source::kFile); });
  connect(m_favicon, &QRadioButton::clicked, this, [this] { ShowSource(Source::kFavicon); });
  connect(browse, &QToolButton::clicked, this, &CLoadIconDlg::BrowseFile);
  connect(load, &QPushButton::clicked, this, [this] { FetchFavicon(); });
  connect(m_address, &QLineEdit::returnPressed, this, [this] { FetchFavicon(); });
  // Enter in the path field switches to the file source. ShowSource then reads the typed path, or
  // opens the file browser when the field is empty.
  connect(m_path, &QLineEdit::returnPressed, this, [this] {
    m_fromFile->setChecked(true);
    ShowSource(Source::kFile);
  });
  connect(m_grid, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  connect(buttons, &QDialogButtonBox::accepted, this, &CLoadIconDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CLoadIconDlg::reject);

  m_builtIn->setChecked(true);
  FillBuiltIn();
  // The row equals the symbol because FillBuiltIn adds the symbols in order from 0. kSymbolCustom
  // and any other value outside the range leave no row selected.
  if (symbol >= 0 && symbol < kSymbolCount) m_grid->setCurrentRow(symbol);
  m_grid->setFocus();
}

CLoadIconDlg::~CLoadIconDlg() {
  // Stops the worker before the dialog goes: nothing is posted to it afterwards.
  m_downloader.reset();
}

void CLoadIconDlg::keyPressEvent(QKeyEvent* event) {
  // Enter in the path or address field reads that source (the fields' own
  // handlers); it does not also press OK.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (focusWidget() == m_path || focusWidget() == m_address)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CLoadIconDlg::ShowSource(Source source) {
  m_sourceShown = source;
  (source == Source::kBuiltIn     ? m_builtIn
   : source == Source::kExtracted ? m_extracted
   : source == Source::kFile      ? m_fromFile
                                  : m_favicon)
      ->setChecked(true);
  ClearGrid();
  switch (source) {
    case Source::kBuiltIn:
      FillBuiltIn();
      break;
    case Source::kExtracted:
      FillExtracted();
      break;
    case Source::kFile:
      if (m_path->text().trimmed().isEmpty())
        BrowseFile();
      else
        LoadFile(m_path->text().trimmed());
      break;
    case Source::kFavicon:
      if (m_address->text().trimmed().isEmpty())
        m_address->setFocus();
      else
        FetchFavicon();
      break;
  }
}

void CLoadIconDlg::UseIconLayout() {
  // (Setting the view mode resets movement and wrapping.)
  m_grid->setViewMode(QListView::IconMode);
  m_grid->setMovement(QListView::Static);
  m_grid->setWrapping(true);
  m_grid->setGridSize(kCell);
}

void CLoadIconDlg::UseCustomIconCells() {
  // Pictures without names: small cells, as many per row as fit.
  m_grid->setIconSize(QSize(16, 16));
  m_grid->setGridSize(QSize(24, 24));
}

void CLoadIconDlg::ClearGrid() {
  // Setting m_fetching to zero makes any pending ReceiveFavicon ignore its result. UseIconLayout
  // undoes the list mode that ShowGridText may have set.
  m_fetching = 0;
  m_grid->clear();
  m_customs.clear();
  UseIconLayout();
}

void CLoadIconDlg::ShowGridText(const QString& text) {
  ClearGrid();
  // List mode with no grid size lets the message use the whole width. NoItemFlags makes the item
  // unselectable, so pressing OK while it shows reports that no icon is selected.
  m_grid->setViewMode(QListView::ListMode);
  m_grid->setGridSize(QSize());
  auto* item = new QListWidgetItem(text, m_grid);
  item->setFlags(Qt::NoItemFlags);
}

void CLoadIconDlg::FillBuiltIn() {
  m_grid->setIconSize(QSize(32, 32));
  for (int symbol = 0; symbol < kSymbolCount; ++symbol) {
    auto* item = new QListWidgetItem(SymbolIcon(symbol), SymbolName(symbol), m_grid);
    item->setData(kRoleSymbol, symbol);
    item->setToolTip(SymbolName(symbol));
  }
}

void CLoadIconDlg::AddCustom(const std::vector<uint8_t>& bytes) {
  // Duplicates are found by comparing the bytes with a linear search, so an icon used by many
  // entries appears only once.
  if (std::find(m_customs.begin(), m_customs.end(), bytes) != m_customs.end()) return;
  const QIcon icon = IconFromResource(bytes);
  // An image that cannot be decoded is skipped and takes no index.
  if (icon.isNull()) return;
  auto* item = new QListWidgetItem(icon, QString(), m_grid);
  // The index is the vector position before the push: the third icon added gets 2.
  item->setData(kRoleCustom, static_cast<int>(m_customs.size()));
  m_customs.push_back(bytes);
}

void CLoadIconDlg::FillExtracted() {
  UseCustomIconCells();
  // Walks the whole tree from m_root with GetNextInTree. A null root yields no icons and leads to
  // the message below.
  for (const CEntry* entry = m_root; entry; entry = entry->GetNextInTree()) {
    if (entry->GetSymbol() != kSymbolCustom) continue;
    const SecureBytes bytes = entry->GetCustomIcon();
    if (!bytes.empty()) AddCustom(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  if (m_customs.empty()) MessageBox(this, kIdNoExtracted);
}

bool CLoadIconDlg::LoadFile(const QString& path) {
  // The path field and radio button are updated so that accept records this path as the icon's
  // source.
  m_path->setText(path);
  m_fromFile->setChecked(true);
  m_sourceShown = Source::kFile;
  ClearGrid();
  return ShowIcons(ReadIconFile(ToFsPath(path.toStdU16String())));
}

bool CLoadIconDlg::ShowIcons(const IconFileContents& contents) {
  UseCustomIconCells();
  switch (contents.error) {
    case IconFileContents::Error::kCannotOpen:
      MessageBox(this, kIdCannotOpen, QMessageBox::Ok, QMessageBox::Warning);
      return false;
    case IconFileContents::Error::kInvalid:
      MessageBox(this, kIdInvalidFile, QMessageBox::Ok, QMessageBox::Warning);
      return false;
    case IconFileContents::Error::kNoImages:
      MessageBox(this, kIdNoImages, QMessageBox::Ok, QMessageBox::Warning);
      return false;
    case IconFileContents::Error::kNone:
      break;
  }
  for (const std::vector<uint8_t>& image : contents.images) AddCustom(image);
  // A file that reads without error can still yield nothing, because every image was a duplicate
  // or could not be decoded. It gets the same warning as a file with no images.
  if (m_customs.empty()) {
    MessageBox(this, kIdNoImages, QMessageBox::Ok, QMessageBox::Warning);
    return false;
  }
  m_grid->setCurrentRow(0);
  return true;
}

bool CLoadIconDlg::FetchFavicon(const QString& address) {
  // An empty argument keeps whatever the address field already holds.
  if (!address.isEmpty()) m_address->setText(address);
  m_favicon->setChecked(true);
  m_sourceShown = Source::kFavicon;
  ClearGrid();
  // FaviconAddress returns no value for text that is not a web address, and the user is sent back
  // to the field.
  const std::optional<std::string> url = FaviconAddress(m_address->text().toStdU16String());
  if (!url) {
    MessageBox(this, kIdNotWebAddress, QMessageBox::Ok, QMessageBox::Warning);
    m_address->setFocus();
    return false;
  }
  // The helper is created on the first fetch and reused for later ones.
  if (!m_downloader) {
    m_downloader = std::make_unique<CDownloadHelper>(
        CDownloadOptions{kFaviconTimeoutSeconds, kMaxFaviconBytes});
    // The worker posts each finished request to this dialog's thread.
    m_downloader->SetReceiver([this](std::unique_ptr<CDownloadItem> item) {
      // The unique_ptr becomes a shared_ptr so that the posted lambda can capture the item by
      // copy.
      std::shared_ptr<CDownloadItem> shared(std::move(item));
      QMetaObject::invokeMethod(
          this, [this, shared] { ReceiveFavicon(shared); }, Qt::QueuedConnection);
    });
  }
  // The address is kept for the "Cannot load" message, since the field may have changed by the
  // time the result arrives.
  m_fetchedAddress = QString::fromStdString(*url);
  ShowGridText(LoadQString(kIdLoading).arg(m_fetchedAddress));
  // The request number returned here is what ReceiveFavicon compares against. A nonzero value is
  // what IsFetching reports.
  m_fetching = m_downloader->AddDownload(u"favicon.ico", *url);
  return true;
}

void CLoadIconDlg::ReceiveFavicon(const std::shared_ptr<CDownloadItem>& item) {
  // A download the user has given up waiting for (another source, another
  // address) is dropped; its temporary file goes with it.
  if (item->number != m_fetching) return;
  ClearGrid();
  // A temporary target with an empty path means the temporary file could not be created.
  if (item->temporaryTarget && item->target.empty()) {
    MessageBox(this, kIdNoTempFile, QMessageBox::Ok, QMessageBox::Warning);
  } else if (item->failed) {
    MessageBox(this, LoadQString(kIdCannotLoad).arg(m_fetchedAddress), QMessageBox::Ok,
               QMessageBox::Warning);
  } else {
    ShowIcons(ReadIconFile(item->target));
  }
}

void CLoadIconDlg::BrowseFile() {
  const QString path = QFileDialog::getOpenFileName(this, LoadQString(kIdBrowseTip), m_path->text(),
                                                    QtFileFilter(LoadQString(kIdIconFilter)));
  // An empty path means the file dialog was cancelled, and the grid is left as it was.
  if (!path.isEmpty()) LoadFile(path);
}

void CLoadIconDlg::accept() {
  QListWidgetItem* item = m_grid->currentItem();
  // The item must be both current and selected, which also rules out the unselectable text item.
  if (!item || !item->isSelected()) {
    MessageBox(this, kIdNoneSelected);
    return;
  }
  if (item->data(kRoleSymbol).isValid()) {
    m_symbol = item->data(kRoleSymbol).toInt();
    m_icon.clear();
    m_source.clear();
  } else {
    m_symbol = kSymbolCustom;
    m_icon = m_customs[static_cast<size_t>(item->data(kRoleCustom).toInt())];
    // Only an icon read from a file records a source. Extracted icons and favicons leave it empty.
    m_source = m_sourceShown == Source::kFile ? m_path->text().trimmed() : QString();
  }
  QDialog::accept();
}

}  // namespace quillock
