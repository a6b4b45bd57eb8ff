/*
 * Builds a find dialog around a CFindData held by reference and its own list of recent search
 * texts. The constructor fills the widgets from the search's text, direction and option bits. Find
 * Next, Find All and Store all go through Finish, which writes the widgets back into the search,
 * resets its last match, moves the text to the front of the recent list and closes with the chosen
 * outcome. Cancel rejects without touching the search.
 */
#include "shell/mainwindow/find_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "model/records/find_data.h"
#include "shell/common/qt_text.h"

namespace quillock {

// Limit for the recent list; the oldest texts fall off the end.
constexpr int kMaxRecentTexts = 20;

CFindDlg::CFindDlg(CFindData& search, const QStringList& recent, bool storeList, QWidget* parent)
    : QDialog(parent), m_search(search), m_recent(recent) {
  setWindowTitle(LoadQString(21973));
  m_text = new QComboBox;
  m_text->setEditable(true);
  // Enter does not add the typed text to the combo's items; the recent list is updated in Finish
  // instead.
  m_text->setInsertPolicy(QComboBox::NoInsert);
  m_text->addItems(m_recent);
  m_text->setEditText(ToQString(search.GetSearchText().view()));
  m_text->setMinimumWidth(260);
  auto* label = new QLabel(LoadQString(21974));
  label->setBuddy(m_text);

  m_up = new QRadioButton(LoadQString(21975));
  m_down = new QRadioButton(LoadQString(21976));
  m_whole = new QRadioButton(LoadQString(21977));
  (search.m_direction == CFindData::kUp          ? m_up
   : search.m_direction == CFindData::kWholeFile ? m_whole
                                                 : m_down)
      ->setChecked(true);
  auto* direction = new QGroupBox(LoadQString(21978));
  auto* dirLayout = new QVBoxLayout(direction);
  dirLayout->addWidget(m_up);
  dirLayout->addWidget(m_down);
  dirLayout->addWidget(m_whole);

  m_wholeWord = new QCheckBox(LoadQString(21979));
  m_matchCase = new QCheckBox(LoadQString(21980));
  m_entries = new QCheckBox(LoadQString(21981));
  m_data = new QCheckBox(LoadQString(21982));
  m_passwords = new QCheckBox(LoadQString(21983));
  const uint32_t o = search.m_options;
  m_wholeWord->setChecked(o & CFindData::kWholeWord);
  m_matchCase->setChecked(o & CFindData::kMatchCase);
  m_entries->setChecked(o & CFindData::kEntries);
  m_data->setChecked(o & CFindData::kData);
  m_passwords->setChecked(o & CFindData::kPasswords);
  auto* options = new QGroupBox(LoadQString(21984));
  auto* optLayout = new QVBoxLayout(options);
  for (QCheckBox* box : {m_wholeWord, m_matchCase, m_entries, m_data, m_passwords})
    optLayout->addWidget(box);

  m_storeList = new QCheckBox(LoadQString(21985));
  m_storeList->setChecked(storeList);

  auto* findNext = new QPushButton(LoadQString(21986));
  // As the default button, Find Next is triggered by Enter in the text field.
  findNext->setDefault(true);
  auto* findAll = new QPushButton(LoadQString(21987));
  auto* store = new QPushButton(LoadQString(21988));
  auto* cancel = new QPushButton(LoadQStringOr(20061, "Cancel"));
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {findNext, findAll, store, cancel}) buttons->addWidget(b);
  buttons->addStretch();

  auto* grid = new QGridLayout;
  grid->addWidget(label, 0, 0);
  grid->addWidget(m_text, 0, 1, 1, 2);
  grid->addWidget(direction, 1, 1);
  grid->addWidget(options, 1, 2);
  grid->addWidget(m_storeList, 2, 1, 1, 2);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  connect(findNext, &QPushButton::clicked, this, [this] { Finish(kFindNext); });
  connect(findAll, &QPushButton::clicked, this, [this] { Finish(kFindAll); });
  connect(store, &QPushButton::clicked, this, [this] { Finish(kStoreSearch); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Only single flags match; a combined mask or an unknown bit returns null.
QCheckBox* CFindDlg::OptionBox(uint32_t option) const {
  switch (option) {
    case CFindData::kWholeWord:
      return m_wholeWord;
    case CFindData::kMatchCase:
      return m_matchCase;
    case CFindData::kEntries:
      return m_entries;
    case CFindData::kData:
      return m_data;
    case CFindData::kPasswords:
      return m_passwords;
    default:
      return nullptr;
  }
}

QRadioButton* CFindDlg::DirectionButton(uint32_t direction) const {
  // Same fallback as the constructor: anything but up or whole file maps to Down.
  return direction == CFindData::kUp ? m_up : direction == CFindData::kWholeFile ? m_whole : m_down;
}

bool CFindDlg::StoreList() const {
  return m_storeList->isChecked();
}

void CFindDlg::Finish(Outcome outcome) {
  // For an editable combo this is the edited text, not necessarily a list item.
  const QString text = m_text->currentText();
  m_search.SetSearchText(FromQString(text));
  m_search.m_direction = m_up->isChecked()      ? CFindData::kUp
                         : m_whole->isChecked() ? CFindData::kWholeFile
                                                : CFindData::kDown;
  // Options are rebuilt from zero, so any bit of m_options other than these five is cleared.
  uint32_t o = 0;
  if (m_wholeWord->isChecked()) o |= CFindData::kWholeWord;
  if (m_matchCase->isChecked()) o |= CFindData::kMatchCase;
  if (m_entries->isChecked()) o |= CFindData::kEntries;
  if (m_data->isChecked()) o |= CFindData::kData;
  if (m_passwords->isChecked()) o |= CFindData::kPasswords;
  m_search.m_options = o;
  // Called on every finish, whether or not a setting changed.
  m_search.ResetLastMatch();
  // Empty text is not recorded. Example: recent [b, a] and text "a" give [a, b]; with 20 texts and
  // a new one, the oldest is dropped to keep 20.
  if (!text.isEmpty()) {
    m_recent.removeAll(text);
    m_recent.prepend(text);
    while (m_recent.size() > kMaxRecentTexts) m_recent.removeLast();
  }
  // The outcome becomes the dialog's result code.
  done(outcome);
}

}  // namespace quillock
