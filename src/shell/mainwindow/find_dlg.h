#pragma once
// The "Find" dialog of the main window: the search text, the direction and
// the options of a search, and its three ways to run it: Find Next, Find
// All and Store Search.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace quillock {

class CFindData;

class CFindDlg : public QDialog {
  Q_OBJECT
 public:
  // How the dialog ended (its result code).
  enum Outcome { kCancelled = 0, kFindNext = 1, kFindAll = 2, kStoreSearch = 3 };

  // `search`: the working search, shown and, unless cancelled, written back.
  // `recent`: the recent search texts, most recent first.
  CFindDlg(CFindData& search, const QStringList& recent, bool storeList, QWidget* parent = nullptr);

  // The recent texts with the one searched now in front.
  QStringList RecentTexts() const { return m_recent; }
  bool StoreList() const;

  QComboBox* TextCombo() const { return m_text; }
  QCheckBox* OptionBox(uint32_t option) const;
  QRadioButton* DirectionButton(uint32_t direction) const;

 private:
  void Finish(Outcome outcome);

  CFindData& m_search;
  QStringList m_recent;
  QComboBox* m_text;
  QRadioButton* m_up;
  QRadioButton* m_down;
  QRadioButton* m_whole;
  QCheckBox* m_wholeWord;
  QCheckBox* m_matchCase;
  QCheckBox* m_entries;
  QCheckBox* m_data;
  QCheckBox* m_passwords;
  QCheckBox* m_storeList;
};

}  // namespace quillock
