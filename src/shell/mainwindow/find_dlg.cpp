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

constexpr int kMaxRecentTexts = 20;

CFindDlg::CFindDlg(CFindData& search, const QStringList& recent, bool storeList, QWidget* parent)
    : QDialog(parent), search_(search), recent_(recent) {
  setWindowTitle(tr("Find"));
  text_ = new QComboBox;
  text_->setEditable(true);
  text_->setInsertPolicy(QComboBox::NoInsert);
  text_->addItems(recent_);
  text_->setEditText(ToQString(search.GetSearchText().view()));
  text_->setMinimumWidth(260);
  auto* label = new QLabel(tr("&Find what:"));
  label->setBuddy(text_);

  up_ = new QRadioButton(tr("&Up"));
  down_ = new QRadioButton(tr("&Down"));
  whole_ = new QRadioButton(tr("W&hole File"));
  (search.m_direction == CFindData::kUp ? up_ : search.m_direction == CFindData::kWholeFile ? whole_ : down_)
      ->setChecked(true);
  auto* direction = new QGroupBox(tr("Direction"));
  auto* dirLayout = new QVBoxLayout(direction);
  dirLayout->addWidget(up_);
  dirLayout->addWidget(down_);
  dirLayout->addWidget(whole_);

  wholeWord_ = new QCheckBox(tr("Match &whole word only"));
  matchCase_ = new QCheckBox(tr("Match &case"));
  entries_ = new QCheckBox(tr("&Entries"));
  data_ = new QCheckBox(tr("Da&ta"));
  passwords_ = new QCheckBox(tr("&Passwords"));
  const uint32_t o = search.m_options;
  wholeWord_->setChecked(o & CFindData::kWholeWord);
  matchCase_->setChecked(o & CFindData::kMatchCase);
  entries_->setChecked(o & CFindData::kEntries);
  data_->setChecked(o & CFindData::kData);
  passwords_->setChecked(o & CFindData::kPasswords);
  auto* options = new QGroupBox(tr("Options"));
  auto* optLayout = new QVBoxLayout(options);
  for (QCheckBox* box : {wholeWord_, matchCase_, entries_, data_, passwords_}) optLayout->addWidget(box);

  storeList_ = new QCheckBox(tr("&Store list of search strings"));
  storeList_->setChecked(storeList);

  auto* findNext = new QPushButton(tr("Find &Next"));
  findNext->setDefault(true);
  auto* findAll = new QPushButton(tr("Find &All"));
  auto* store = new QPushButton(tr("Store Search"));
  auto* cancel = new QPushButton(LoadQStringOr(20061, "Cancel"));
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {findNext, findAll, store, cancel}) buttons->addWidget(b);
  buttons->addStretch();

  auto* grid = new QGridLayout;
  grid->addWidget(label, 0, 0);
  grid->addWidget(text_, 0, 1, 1, 2);
  grid->addWidget(direction, 1, 1);
  grid->addWidget(options, 1, 2);
  grid->addWidget(storeList_, 2, 1, 1, 2);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  connect(findNext, &QPushButton::clicked, this, [this] { Finish(kFindNext); });
  connect(findAll, &QPushButton::clicked, this, [this] { Finish(kFindAll); });
  connect(store, &QPushButton::clicked, this, [this] { Finish(kStoreSearch); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QCheckBox* CFindDlg::OptionBox(uint32_t option) const {
  switch (option) {
    case CFindData::kWholeWord: return wholeWord_;
    case CFindData::kMatchCase: return matchCase_;
    case CFindData::kEntries: return entries_;
    case CFindData::kData: return data_;
    case CFindData::kPasswords: return passwords_;
    default: return nullptr;
  }
}

QRadioButton* CFindDlg::DirectionButton(uint32_t direction) const {
  return direction == CFindData::kUp ? up_ : direction == CFindData::kWholeFile ? whole_ : down_;
}

bool CFindDlg::StoreList() const { return storeList_->isChecked(); }

void CFindDlg::Finish(Outcome outcome) {
  const QString text = text_->currentText();
  search_.SetSearchText(FromQString(text));
  search_.m_direction = up_->isChecked() ? CFindData::kUp : whole_->isChecked() ? CFindData::kWholeFile : CFindData::kDown;
  uint32_t o = 0;
  if (wholeWord_->isChecked()) o |= CFindData::kWholeWord;
  if (matchCase_->isChecked()) o |= CFindData::kMatchCase;
  if (entries_->isChecked()) o |= CFindData::kEntries;
  if (data_->isChecked()) o |= CFindData::kData;
  if (passwords_->isChecked()) o |= CFindData::kPasswords;
  search_.m_options = o;
  search_.ResetLastMatch();
  if (!text.isEmpty()) {
    recent_.removeAll(text);
    recent_.prepend(text);
    while (recent_.size() > kMaxRecentTexts) recent_.removeLast();
  }
  done(outcome);
}

}  // namespace quillock
