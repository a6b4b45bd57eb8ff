#pragma once
// The pictures of data objects: one for each kind (the data view's rows, the
// editor's kind buttons and its palette of new objects) and one for each
// action button of a row.
#include <QIcon>
#include <cstdint>

namespace quillock {

// The picture of data-object kind `kind` (kKindText ...); unknown kinds get a
// question picture.
QIcon DataKindIcon(int32_t kind);

// The picture of action button `action` (kActionCopy ...); for "show
// password" `shown` tells whether the password is visible now.
QIcon ActionIcon(int32_t action, bool shown);

}  // namespace quillock
