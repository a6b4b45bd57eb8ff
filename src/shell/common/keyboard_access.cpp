/*
 * Supports keyboard access: reads and picks mnemonic letters, escapes user text for Qt's ampersand
 * syntax, adds Alt+letter focus shortcuts and sets up memo fields. ChooseMnemonics takes a set of
 * taken letters, such as MnemonicsIn returns, and grows it with each choice. WithMnemonic then
 * marks the chosen letter in the text.
 */
#include "shell/common/keyboard_access.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTabBar>

namespace quillock {
namespace {

// Types a tab on Ctrl+Tab; plain Tab is left to focus navigation.
class CMemoTabFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
      return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Tab || key->modifiers() != Qt::ControlModifier) return false;
    // ShortcutOverride arrives first. Accepting it keeps a Ctrl+Tab shortcut, such as a tab
    // widget's page switch, from firing, so the KeyPress then reaches this filter.
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();  // ours, not a shortcut's (the tab control's page switch)
      return true;
    }
    // MakeTabMoveOn installs this filter only on a QPlainTextEdit, which makes this cast valid.
    auto* memo = static_cast<QPlainTextEdit*>(watched);
    if (!memo->isReadOnly()) memo->insertPlainText(QStringLiteral("\t"));
    return true;
  }
};

}  // namespace

QChar MnemonicOf(const QString& text) {
  // Stops one short of the end, so a trailing ampersand has no letter. An escaped "&&" is skipped:
  // "A&&B &Cut" gives 'C'.
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return text[i + 1].toUpper();
  }
  return {};
}

QSet<QChar> MnemonicsIn(const QWidget* window) {
  QSet<QChar> taken;
  const auto add = [&taken](const QString& text) {
    const QChar c = MnemonicOf(text);
    if (!c.isNull()) taken.insert(c);
  };
  for (const QLabel* label : window->findChildren<QLabel*>())
    if (label->isVisibleTo(window) && label->buddy()) add(label->text());
  for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
    if (button->isVisibleTo(window)) add(button->text());
  for (const QTabBar* tabs : window->findChildren<QTabBar*>())
    for (int i = 0; i < tabs->count(); ++i) add(tabs->tabText(i));
  return taken;
}

std::vector<QChar> ChooseMnemonics(const QStringList& texts, QSet<QChar>& taken) {
  std::vector<QChar> chosen;
  for (const QString& text : texts) {
    QChar letter;
    for (const QChar c : text) {
      const QChar upper = c.toUpper();
      // Only ASCII letters and digits qualify, compared in upper case: with 'A' taken, "Apple"
      // gives 'P'.
      if (!c.isLetterOrNumber() || upper.unicode() > 0x7F || taken.contains(upper)) continue;
      letter = upper;
      break;
    }
    if (!letter.isNull()) taken.insert(letter);
    // A null letter is pushed too, which keeps the result aligned with texts.
    chosen.push_back(letter);
  }
  return chosen;
}

QString WithMnemonic(const QString& text, QChar letter) {
  QString escaped = text;
  escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
  if (letter.isNull()) return escaped;
  // Skips the character after each ampersand, so an escaped pair is never split or marked: "R&D"
  // with 'D' gives "R&&&D".
  for (qsizetype i = 0; i < escaped.size(); ++i) {
    if (escaped[i] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    if (escaped[i].toUpper() == letter) return escaped.insert(i, QLatin1Char('&'));
  }
  return escaped;
}

void MakeTabMoveOn(QPlainTextEdit* memo) {
  memo->setTabChangesFocus(true);
  memo->installEventFilter(new CMemoTabFilter(memo));
}

QShortcut* AddFocusShortcut(QWidget* scope, QChar letter, QWidget* target) {
  auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | letter.unicode()), scope);
  // Active while focus is on scope or any of its children.
  shortcut->setContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(shortcut, &QShortcut::activated, target, [target] {
    target->setFocus(Qt::ShortcutFocusReason);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(target)) memo->ensureCursorVisible();
  });
  return shortcut;
}

}  // namespace quillock
