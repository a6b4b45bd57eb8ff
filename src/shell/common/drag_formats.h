#pragma once
// Private drag and drop formats of the program.
//
// A data object dragged from the data view carries the format
// DataObjectMimeType() ("application/x-quillock-dataobject-<process id>"),
// 8 bytes: the entry identifier and the data-object identifier, each a
// 32-bit little-endian integer. The tree accepts it on an entry to copy or
// move the object there. A tree item dragged inside the tree carries
// EntryMimeType() with the entry identifier (4 bytes).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

class QMimeData;

namespace quillock {

QString DataObjectMimeType();
QString EntryMimeType();

QByteArray EncodeDataObjectRef(int32_t entryId, int32_t dataObjectId);
// (entry identifier, data-object identifier) when the data holds the format.
std::optional<std::pair<int32_t, int32_t>> DecodeDataObjectRef(const QMimeData* data);

QByteArray EncodeEntryRef(int32_t entryId);
std::optional<int32_t> DecodeEntryRef(const QMimeData* data);

}  // namespace quillock
