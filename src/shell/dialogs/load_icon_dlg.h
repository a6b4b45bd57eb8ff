#pragma once
// CLoadIconDlg, the symbol chooser of the entry editor ("Load Symbol"): a
// built-in symbol shown with its picture and name, a custom icon already used
// in the file, or an icon taken from an icon file.
#include <QDialog>
#include <cstdint>
#include <vector>

class QLineEdit;
class QListWidget;
class QRadioButton;

namespace quillock {

class CEntry;

class CLoadIconDlg : public QDialog {
  Q_OBJECT
 public:
  // `root`: the tree whose custom icons are offered (may be null); `symbol`:
  // the symbol chosen so far (0..21 or 9999), selected at the start.
  CLoadIconDlg(const CEntry* root, int32_t symbol, QWidget* parent);

  // After OK: the symbol (0..21, or kSymbolCustom with its icon bytes and,
  // for an icon taken from a file, the file's path).
  int32_t Symbol() const { return m_symbol; }
  const std::vector<uint8_t>& CustomIcon() const { return m_icon; }
  const QString& CustomIconSource() const { return m_source; }

  // The sources, as the radio buttons offer them.
  enum class Source { kBuiltIn, kExtracted, kFile };
  void ShowSource(Source source);
  // Reads the icons of the icon file `path` into the grid (a message when it
  // holds none); false when it could not be used.
  bool LoadFile(const QString& path);
  QListWidget* Grid() const { return m_grid; }

  void accept() override;

 private:
  void FillBuiltIn();
  void FillExtracted();
  void AddCustom(const std::vector<uint8_t>& bytes);
  void BrowseFile();

  const CEntry* m_root;
  Source m_sourceShown = Source::kBuiltIn;
  QRadioButton* m_builtIn;
  QRadioButton* m_extracted;
  QRadioButton* m_fromFile;
  QLineEdit* m_path;
  QListWidget* m_grid;
  std::vector<std::vector<uint8_t>> m_customs;  // the grid's custom icons
  int32_t m_symbol;
  std::vector<uint8_t> m_icon;
  QString m_source;
};

}  // namespace quillock
