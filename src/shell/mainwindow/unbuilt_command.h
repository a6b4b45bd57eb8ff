#pragma once
// Commands of the menus that this version does not carry out yet: they stay
// enabled, and choosing one says so, naming the feature, instead of a
// disabled item whose reason the user never learns.
#include <QString>

class QWidget;

namespace quillock {

// "\"<feature>\" is not available in this version yet." for the menu text
// `menuText` (mnemonics, keys and a trailing "..." left out).
QString UnbuiltCommandMessage(const QString& menuText);

// Tells the user that the command with menu text `menuText` is not built.
void ShowUnbuiltCommand(QWidget* parent, const QString& menuText);

}  // namespace quillock
