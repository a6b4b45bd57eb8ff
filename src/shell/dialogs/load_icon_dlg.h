#pragma once
// CLoadIconDlg, the symbol chooser of the entry editor ("Load Symbol"): a
// built-in symbol shown with its picture and name, a custom icon already used
// in the file, an icon taken from an icon file or a program, or a web site's
// favicon.ico.
#include <QDialog>
#include <cstdint>
#include <memory>
#include <vector>

class QLineEdit;
class QListWidget;
class QRadioButton;

namespace quillock {

class CDownloadHelper;
class CEntry;
struct CDownloadItem;
struct IconFileContents;

class CLoadIconDlg : public QDialog {
  Q_OBJECT
 public:
  // `root`: the tree whose custom icons are offered (may be null); `symbol`:
  // the symbol chosen so far (0..21 or 9999), selected at the start.
  CLoadIconDlg(const CEntry* root, int32_t symbol, QWidget* parent);
  ~CLoadIconDlg() override;

  // After OK: the symbol (0..21, or kSymbolCustom with its icon bytes and,
  // for an icon taken from a file, the file's path).
  int32_t Symbol() const { return m_symbol; }
  const std::vector<uint8_t>& CustomIcon() const { return m_icon; }
  const QString& CustomIconSource() const { return m_source; }

  // The sources, as the radio buttons offer them.
  enum class Source { kBuiltIn, kExtracted, kFile, kFavicon };
  void ShowSource(Source source);
  // Reads the icons of the icon file or program `path` into the grid (a
  // message when it holds none); false when it could not be used.
  bool LoadFile(const QString& path);
  // Downloads the favicon.ico of the web site `address` (the address field's
  // text when empty); the grid says it is loading until the icons arrive.
  // False when the address is not one to ask.
  bool FetchFavicon(const QString& address = {});
  // True while a favicon download runs.
  bool IsFetching() const { return m_fetching != 0; }
  QListWidget* Grid() const { return m_grid; }

  void accept() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FillBuiltIn();
  void FillExtracted();
  void AddCustom(const std::vector<uint8_t>& bytes);
  // The grid as icons are shown in it: a row of fixed cells, wrapped.
  void UseIconLayout();
  void UseCustomIconCells();
  // Empties the grid for new icons (a favicon download still running is no
  // longer waited for).
  void ClearGrid();
  // Shows `text` in the grid instead of icons.
  void ShowGridText(const QString& text);
  // Puts the icons read from a file or download into the grid, or says why
  // there are none.
  bool ShowIcons(const IconFileContents& contents);
  void ReceiveFavicon(const std::shared_ptr<CDownloadItem>& item);
  void BrowseFile();

  const CEntry* m_root;
  Source m_sourceShown = Source::kBuiltIn;
  QRadioButton* m_builtIn;
  QRadioButton* m_extracted;
  QRadioButton* m_fromFile;
  QRadioButton* m_favicon;
  QLineEdit* m_path;
  QLineEdit* m_address;
  std::unique_ptr<CDownloadHelper> m_downloader;
  uint32_t m_fetching = 0;  // the favicon request waited for, 0 for none
  QString m_fetchedAddress;
  QListWidget* m_grid;
  std::vector<std::vector<uint8_t>> m_customs;  // the grid's custom icons
  int32_t m_symbol;
  std::vector<uint8_t> m_icon;
  QString m_source;
};

}  // namespace quillock
