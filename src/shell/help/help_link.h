#pragma once
// A link in a dialog that opens a page of the user guide ("Security
// Notes..."): reachable by Tab and opened by Enter as well as by the mouse.
#include <QString>

class QLabel;
class QWidget;

namespace quillock {

// A label showing text as a link to the help topic (ShowHelpTopic).
QLabel* MakeHelpLink(const QString& text, int topic, QWidget* parent = nullptr);

// The AutoFill security notes (topic 105) with their link text.
QLabel* MakeAutoFillSecurityNotesLink(QWidget* parent = nullptr);

}  // namespace quillock
