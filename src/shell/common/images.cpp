/*
 * Supplies the built-in 16x16 tree images and turns stored icon resource bytes into icons.
 * BuiltInImage builds every built-in image once through MakeImage on first use, then serves them
 * from a static cache. IconFromResource accepts either a whole .ico file or a single icon image,
 * which it wraps in a one-image .ico header. Both are decoded by Qt's ico reader, keeping the
 * image closest to 16 pixels wide.
 */
#include "shell/common/images.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QVector>
#include <cstring>

#include "model/le_bytes.h"
#include "shell/common/symbols.h"
#include "shell/common/theme_icons.h"

namespace quillock {
namespace {

// Index 10 and any unlisted index below kFirstSymbol give a null icon; indexes 15 to 36 map to
// symbols 0 to 21.
QIcon MakeImage(int index) {
  using namespace image;
  switch (index) {
    case kRoot:
      return ThemeIcon("wallet-open");
    case kFolder:
      return ThemeIcon("folder");
    case kOpenFolder:
      return ThemeIcon("folder-open");
    case kExpiring:
      return ThemeIcon("view-calendar-upcoming-events");
    case kExpired:
      return ThemeIcon("emblem-important");
    case kEmbeddedFiles:
      return ThemeIcon("mail-attachment");
    case kSyncConflicts:
      return ThemeIcon("dialog-warning");
    case kAutoFill:
      return ThemeIcon("tools-wizard");
    case kFind:
      return ThemeIcon("edit-find");
    case kSearchFolder:
      return ThemeIcon("view-filter");
    case kFirstDefaultTemplate + 1:  // Password Entry
      return ThemeIcon("dialog-password");
    case kFirstDefaultTemplate + 2:  // PIN card
      return ThemeIcon("secure-card");
    case kFirstDefaultTemplate + 3:  // Online Banking
      return ThemeIcon("view-bank");
    case kFirstDefaultTemplate + 4:  // Software License
      return ThemeIcon("view-certificate");
    default:
      break;
  }
  if (index >= kFirstSymbol && index < kBuiltInCount) return SymbolIcon(index - kFirstSymbol);
  return {};
}

void PutLe16(QByteArray& out, uint16_t v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>(v >> 8));
}
void PutLe32(QByteArray& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

QIcon IconFromIcoFile(const QByteArray& data) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ico");
  QImage best;
  do {
    QImage img = reader.read();
    if (img.isNull()) break;
    // Keeps the width nearest 16, and the earlier image on a tie: for example, a 24-pixel image
    // beats a 32-pixel one.
    if (best.isNull() || qAbs(img.width() - 16) < qAbs(best.width() - 16)) best = img;
  } while (reader.jumpToNextImage());
  if (best.isNull()) return {};
  return QIcon(
      QPixmap::fromImage(best.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

}  // namespace

QIcon LockImage() {
  return ThemeIcon("object-locked");
}

QIcon BuiltInImage(int index) {
  static QVector<QIcon> cache;
  if (index < 0 || index >= image::kBuiltInCount) return {};
  // Fills all 37 images on the first in-range call; later calls only index the cache.
  if (cache.isEmpty()) {
    for (int i = 0; i < image::kBuiltInCount; ++i) cache << MakeImage(i);
  }
  return cache[index];
}

QIcon IconFromResource(std::span<const uint8_t> bytes) {
  if (bytes.size() < 6) return {};
  // A whole .ico file: reserved 0, type 1.
  if (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1 && bytes[3] == 0) {
    return IconFromIcoFile(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                      static_cast<qsizetype>(bytes.size())));
  }
  // One icon image: a BITMAPINFOHEADER (40 bytes) with twice the height, or
  // a PNG. Wrap it in a one-image .ico file.
  const bool png = bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG", 4) == 0;
  uint32_t width = 16, height = 16;
  if (!png) {
    // A bitmap image must begin with a header whose own size field says 40.
    if (bytes.size() < 40 || ReadLe(bytes, 0, 4) != 40) return {};
    width = ReadLe(bytes, 4, 4);
    // The stored height covers both the colour bits and the mask: for example, a stored 32 gives
    // 16.
    height = ReadLe(bytes, 8, 4) / 2;
    if (width == 0 || width > 256 || height == 0 || height > 256) return {};
  }
  QByteArray ico;
  PutLe16(ico, 0);
  PutLe16(ico, 1);
  PutLe16(ico, 1);
  // In an .ico directory entry, a size byte of 0 means 256.
  ico.append(static_cast<char>(width == 256 ? 0 : width));
  ico.append(static_cast<char>(height == 256 ? 0 : height));
  ico.append('\0');
  ico.append('\0');
  // Then come one plane, 32 bits per pixel, the image's byte count and offset 22 (the 6-byte
  // header plus one 16-byte entry).
  PutLe16(ico, 1);
  PutLe16(ico, 32);
  PutLe32(ico, static_cast<uint32_t>(bytes.size()));
  PutLe32(ico, 22);
  ico.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  return IconFromIcoFile(ico);
}

}  // namespace quillock
