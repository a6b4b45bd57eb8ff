#pragma once
// The 22 built-in entry symbols: the picture and the name of each, by the
// number an entry stores (0..21). Symbol 0, a key, is a new entry's.
#include <QIcon>
#include <QString>

namespace quillock {

// The picture of built-in symbol `symbol` (null outside 0..21).
QIcon SymbolIcon(int symbol);

// The name the symbol chooser shows for `symbol` ("Key", "E-mail", ...).
QString SymbolName(int symbol);

}  // namespace quillock
