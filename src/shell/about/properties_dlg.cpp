/*
 * Counts the folders, entries and data objects under a document's root and shows them in a
 * read-only form, together with the document file's name, folder and size. The six values and
 * their labels are parallel arrays, so Values returns the texts in that same order: name,
 * location, size, folders, entries, data objects.
 */
#include "shell/about/properties_dlg.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "framework/paths.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "shell/about/about_texts.h"
#include "shell/common/qt_text.h"

namespace quillock {

namespace texts = about_texts;

CContentCounts CountContents(const CEntry* root) {
  CContentCounts counts;
  // A null root gives all-zero counts.
  if (!root) return counts;
  // The walk starts at the first child, so the root itself is never counted.
  for (const CEntry* node = root->GetFirstChild(); node; node = node->GetNextInTree(root)) {
    if (node->IsFolder()) {
      ++counts.folders;
    } else {
      ++counts.entries;
      // Data objects are summed over entries only; folders add none.
      counts.dataObjects += static_cast<int64_t>(node->GetDataObjects().size());
    }
  }
  return counts;
}

CPropertiesDlg::CPropertiesDlg(const CMainDoc& doc, QWidget* parent) : QDialog(parent) {
  setWindowTitle(LoadQString(texts::kPropertiesTitle));
  setObjectName(QStringLiteral("Dlg216"));
  QString name, location, size;
  // A document without a path leaves the name, location and size empty. The size is also empty
  // when the file does not exist.
  if (!doc.GetPath().empty()) {
    const QFileInfo file(ToQString(FromFsPath(doc.GetPath())));
    name = file.fileName();
    location = QDir::toNativeSeparators(file.absolutePath());
    // The size always with thousands separators.
    QLocale grouped;
    // Clearing OmitGroupSeparator forces separators even when the default locale omits them; for
    // example, 1234567 becomes 1,234,567 in English.
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    if (file.exists()) size = grouped.toString(file.size()) + LoadQString(texts::kBytes);
  }
  const CContentCounts counts = CountContents(doc.GetRoot());
  const QLocale locale;
  const QString values[] = {name,
                            location,
                            size,
                            locale.toString(counts.folders),
                            locale.toString(counts.entries),
                            locale.toString(counts.dataObjects)};
  const uint32_t labels[] = {texts::kName,    texts::kLocation, texts::kSize,
                             texts::kFolders, texts::kEntries,  texts::kDataObjects};
  auto* form = new QFormLayout;
  for (size_t i = 0; i < std::size(labels); ++i) {
    auto* value = new QLabel(values[i], this);
    // Plain text format makes names containing markup characters show literally.
    value->setTextFormat(Qt::PlainText);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(new QLabel(LoadQString(labels[i]), this), value);
    m_values << value;
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

QStringList CPropertiesDlg::Values() const {
  QStringList values;
  for (const QLabel* label : m_values) values << label->text();
  return values;
}

}  // namespace quillock
