#include "shell/common/images.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVector>
#include <cstring>

namespace quillock {
namespace {

QPixmap Canvas() {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  return pm;
}

QIcon Folder(bool open, const QColor& colour) {
  QPixmap pm = Canvas();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(colour.darker(160));
  p.setBrush(colour);
  p.drawRect(QRectF(1.5, 3.5, 6, 2));
  if (open) {
    p.drawRect(QRectF(1.5, 5.5, 12, 8));
    p.setBrush(colour.lighter(125));
    QPolygonF lid({QPointF(3.5, 8.5), QPointF(15.5, 8.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)});
    p.drawPolygon(lid);
  } else {
    p.drawRect(QRectF(1.5, 5.5, 13, 8));
  }
  return QIcon(pm);
}

QIcon Badge(const QColor& colour, const QString& text, bool round = false) {
  QPixmap pm = Canvas();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(colour.darker(170));
  p.setBrush(colour);
  if (round)
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  else
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
  QFont f = QApplication::font();
  f.setPixelSize(text.size() > 1 ? 7 : 10);
  f.setBold(true);
  p.setFont(f);
  p.setPen(colour.lightness() > 150 ? Qt::black : Qt::white);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
  return QIcon(pm);
}

QIcon Key(const QColor& colour) {
  QPixmap pm = Canvas();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(colour.darker(160), 1));
  p.setBrush(colour);
  p.drawEllipse(QRectF(1.5, 4.5, 7, 7));
  p.drawRect(QRectF(7.5, 7, 7.5, 2));
  p.drawRect(QRectF(12, 9, 1.5, 3));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(3.5, 6.5, 3, 3));
  return QIcon(pm);
}

QIcon MakeImage(int index) {
  using namespace image;
  switch (index) {
    case kRoot:
      return Badge(QColor(0x2a, 0x6f, 0xb8), QStringLiteral("Q"));
    case kFolder:
      return Folder(false, QColor(0xf2, 0xc9, 0x4c));
    case kOpenFolder:
      return Folder(true, QColor(0xf2, 0xc9, 0x4c));
    case kExpiring:
      return Badge(QColor(0xf0, 0xa0, 0x30), QStringLiteral("!"), true);
    case kExpired:
      return Badge(QColor(0xd0, 0x30, 0x30), QStringLiteral("!"), true);
    case kEmbeddedFiles:
      return Badge(QColor(0x90, 0x90, 0x90), QStringLiteral("F"));
    case kSyncConflicts:
      return Badge(QColor(0xc0, 0x40, 0xc0), QStringLiteral("S"));
    case kAutoFill:
      return Badge(QColor(0x30, 0xa0, 0x60), QStringLiteral("A"));
    case kFind:
      return Badge(QColor(0x40, 0x80, 0xd0), QStringLiteral("?"), true);
    case kSearchFolder:
      return Folder(false, QColor(0x90, 0xc0, 0xf0));
    case kFirstDefaultTemplate + 1:
      return Key(QColor(0x60, 0xa0, 0xe0));
    case kFirstDefaultTemplate + 2:
      return Badge(QColor(0x50, 0x90, 0x50), QStringLiteral("#"));
    case kFirstDefaultTemplate + 3:
      return Badge(QColor(0x30, 0x60, 0xa0), QStringLiteral("$"));
    case kFirstDefaultTemplate + 4:
      return Badge(QColor(0x90, 0x60, 0x30), QStringLiteral("L"));
    default:
      break;
  }
  if (index >= kFirstSymbol && index < kBuiltInCount) {
    const int symbol = index - kFirstSymbol;
    if (symbol == 0) return Key(QColor(0xe0, 0xb0, 0x30));
    static const char* const kLetters[] = {"",  "@", "W", "$", "#", "C", "P", "M", "T", "L", "S",
                                           "N", "E", "G", "H", "I", "U", "V", "X", "Y", "Z", "*"};
    const QColor colour = QColor::fromHsv((symbol * 37) % 360, 150, 200);
    return Badge(colour, QString::fromLatin1(kLetters[symbol]));
  }
  return {};
}

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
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
    if (best.isNull() || qAbs(img.width() - 16) < qAbs(best.width() - 16)) best = img;
  } while (reader.jumpToNextImage());
  if (best.isNull()) return {};
  return QIcon(
      QPixmap::fromImage(best.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

}  // namespace

QIcon LockImage() {
  QPixmap pm = Canvas();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(4.5, 1.5, 7, 9), 0, 180 * 16);
  p.drawLine(QPointF(4.5, 6), QPointF(4.5, 8));
  p.drawLine(QPointF(11.5, 6), QPointF(11.5, 8));
  p.setPen(QColor(0x8a, 0x6a, 0x10));
  p.setBrush(QColor(0xe8, 0xb8, 0x30));
  p.drawRoundedRect(QRectF(2.5, 7.5, 11, 7.5), 1.5, 1.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x60, 0x40, 0x00));
  p.drawEllipse(QRectF(7, 9.5, 2, 2));
  p.drawRect(QRectF(7.6, 11, 0.8, 2.2));
  return QIcon(pm);
}

QIcon BuiltInImage(int index) {
  static QVector<QIcon> cache;
  if (index < 0 || index >= image::kBuiltInCount) return {};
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
    if (bytes.size() < 40 || Le32(bytes.data()) != 40) return {};
    width = Le32(bytes.data() + 4);
    height = Le32(bytes.data() + 8) / 2;
    if (width == 0 || width > 256 || height == 0 || height > 256) return {};
  }
  QByteArray ico;
  PutLe16(ico, 0);
  PutLe16(ico, 1);
  PutLe16(ico, 1);
  ico.append(static_cast<char>(width == 256 ? 0 : width));
  ico.append(static_cast<char>(height == 256 ? 0 : height));
  ico.append('\0');
  ico.append('\0');
  PutLe16(ico, 1);
  PutLe16(ico, 32);
  PutLe32(ico, static_cast<uint32_t>(bytes.size()));
  PutLe32(ico, 22);
  ico.append(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  return IconFromIcoFile(ico);
}

}  // namespace quillock
