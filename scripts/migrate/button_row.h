#pragma once
// A dialog's row of standard buttons, labelled from the string table so that
// every button speaks the language in use: Qt's own texts for OK, Cancel and
// Help are never shown. The buttons keep their standard roles, so
// box->button(QDialogButtonBox::Ok) and the accepted/rejected signals work as
// with a plain QDialogButtonBox.
#include <QDialogButtonBox>

namespace quillock {

// OK, Cancel and Help take the table's texts; any other standard button
// keeps Qt's text until it has a row of its own here.
QDialogButtonBox* MakeButtonRow(QDialogButtonBox::StandardButtons buttons,
                                QWidget* parent = nullptr);

// Labels the standard buttons already in a box (for boxes that add their
// buttons one by one).
void LabelStandardButtons(QDialogButtonBox* box);

}  // namespace quillock
