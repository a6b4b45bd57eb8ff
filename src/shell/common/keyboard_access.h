#pragma once
// Reaching fields by keyboard: Alt+letter shortcuts for rows whose labels are
// not QLabels (the entry editor's field rows), mnemonics for menu items made
// from user texts (templates), and memo fields in which Tab moves on and
// Ctrl+Tab inserts a tab.
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

class QPlainTextEdit;
class QShortcut;
class QWidget;

namespace quillock {

// The mnemonic letter of a text ("&Name:" -> 'N'), upper case; null when none.
QChar MnemonicOf(const QString& text);
// The mnemonics used by the labels, buttons and tabs inside `window`.
QSet<QChar> MnemonicsIn(const QWidget* window);

// For each text the first letter or digit not yet taken (taken grows), or
// null when every one is taken.
std::vector<QChar> ChooseMnemonics(const QStringList& texts, QSet<QChar>& taken);
// The text with "&" before its first occurrence of `letter` ("&&" for the
// text's own ampersands); unchanged but escaped when letter is null.
QString WithMnemonic(const QString& text, QChar letter);

// Tab and Shift+Tab leave the memo; Ctrl+Tab types a tab into it.
void MakeTabMoveOn(QPlainTextEdit* memo);

// Alt+letter in `scope` (and its children) puts the focus on `target`.
QShortcut* AddFocusShortcut(QWidget* scope, QChar letter, QWidget* target);

}  // namespace quillock
