/*
 * Encodes and decodes the program's private drag payloads as 32-bit little-endian integers in
 * QByteArrays, under MIME types that include the process id. Decoding checks for the format and
 * the exact byte count and returns nothing when either does not match.
 */
#include "shell/common/drag_formats.h"

#include <QCoreApplication>
#include <QMimeData>

namespace quillock {
namespace {

// Low byte first: for example, 258 appends 02 01 00 00.
void Put32(QByteArray& out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Expects four bytes at offset, which the callers' size checks ensure. Each byte goes through
// uint8_t, so values of 0x80 and above do not sign-extend.
int32_t Get32(const QByteArray& in, int offset) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= static_cast<uint32_t>(static_cast<uint8_t>(in[offset + i])) << (8 * i);
  return static_cast<int32_t>(v);
}

}  // namespace

QString DataObjectMimeType() {
  // The process id keeps drops from another running instance from matching.
  return QStringLiteral("application/x-quillock-dataobject-%1")
      .arg(QCoreApplication::applicationPid());
}
QString EntryMimeType() {
  return QStringLiteral("application/x-quillock-entry-%1").arg(QCoreApplication::applicationPid());
}

QByteArray EncodeDataObjectRef(int32_t entryId, int32_t dataObjectId) {
  QByteArray out;
  Put32(out, entryId);
  Put32(out, dataObjectId);
  return out;
}

std::optional<std::pair<int32_t, int32_t>> DecodeDataObjectRef(const QMimeData* data) {
  if (!data || !data->hasFormat(DataObjectMimeType())) return std::nullopt;
  const QByteArray bytes = data->data(DataObjectMimeType());
  if (bytes.size() != 8) return std::nullopt;
  return std::make_pair(Get32(bytes, 0), Get32(bytes, 4));
}

QByteArray EncodeEntryRef(int32_t entryId) {
  QByteArray out;
  Put32(out, entryId);
  return out;
}

std::optional<int32_t> DecodeEntryRef(const QMimeData* data) {
  if (!data || !data->hasFormat(EntryMimeType())) return std::nullopt;
  const QByteArray bytes = data->data(EntryMimeType());
  if (bytes.size() != 4) return std::nullopt;
  return Get32(bytes, 0);
}

}  // namespace quillock
