/*
 * Reads and writes text in ANSI, UTF-16 LE, UTF-16 BE or UTF-8 over a raw descriptor, using pread
 * and pwrite at the object's own m_position instead of the descriptor offset. Reads go through a
 * read-ahead buffer (Fill, PeekByte) into ReadUnit, which decodes one UTF-16 unit and parks the
 * second half of a pair in m_pendingUnit; ReadChar folds line ends, and the ReadString overloads
 * assemble text from it. Writes are encoded by WriteEncoded and collected in a write buffer that
 * Flush sends out. Writing drops the read buffer and refilling it flushes first, so the two
 * buffers never disagree. Open detects the byte-order mark, and Close flushes and, for modeSecret,
 * commits the replacement file.
 */
#include "framework/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "framework/format.h"
#include "framework/paths.h"
#include "framework/regular_file.h"
#include "framework/unicode.h"

namespace quillock {
namespace {

// String id for the missing-code-page message; LoadText receives the English text as its default.
constexpr uint32_t kIdsCodePageNotInstalled = 32580;
// Size of one read-ahead and the write-buffer size at which WriteBytes flushes.
constexpr std::size_t kBufferBytes = 64 * 1024;

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

// --- PTextFileException -----------------------------------------------------------

namespace {

// Only the missing-code-page case has a localisable message, with the code page formatted into %1
// as an unsigned number.
std::string EncodingMessage(int code, uint32_t value) {
  if (code == PTextFileException::kCodePageNotInstalled) {
    return Utf16ToUtf8(
        FormText(LoadText(kIdsCodePageNotInstalled,
                          u"The required codepage %1 is not installed on your system."),
                 "%u", value));
  }
  return "Invalid encoding.";
}

}  // namespace

PTextFileException::PTextFileException(int code, std::filesystem::path path, uint32_t value)
    : PFileException(ErrorKind::Encoding, Kind::Generic, std::move(path),
                     EncodingMessage(code, value)),
      m_code(code),
      m_value(value) {}

// --- PTextFile ------------------------------------------------------------------------

PTextFile::PTextFile() = default;

// Resetting the replacement drops the unfinished file, and clearing m_fd then makes Close see a
// closed file, so it neither flushes nor commits. In the other case Close flushes buffered writes
// and closes the descriptor, and any error is swallowed.
PTextFile::~PTextFile() {
  // A secret file not closed by Close() (an error on the way) never replaces
  // its target.
  if (m_replacement) {
    m_replacement.reset();
    m_fd = -1;
  }
  try {
    Close();
  } catch (...) {
    // A destructor cannot report; callers that care call Close() themselves.
  }
}

bool PTextFile::SetEncoding(int encoding) {
  // The encoding can be chosen only while it is unknown, which is before the first Open or after
  // Close, and only within kAnsi..kUtf8 (1 to 4).
  if (m_encoding != kEncodingUnknown || encoding < kAnsi || encoding > kUtf8) return false;
  m_encoding = encoding;
  return true;
}

void PTextFile::SetCodePage(uint32_t codePage) {
  m_codePage = codePage;
  // Discards the cached converter so that the next Converter() call builds one for the new page.
  m_converter.reset();
}

void PTextFile::ThrowErrno(int error) const {
  throw PFileException::FromErrno(error, m_path);
}

void PTextFile::ThrowEncoding(int code) const {
  // Only the code-page error carries a number, the page that failed; 2001 carries 0.
  throw PTextFileException(
      code, m_path, code == PTextFileException::kCodePageNotInstalled ? EffectiveCodePage() : 0);
}

void PTextFile::RequireOpen() const {
  if (m_fd < 0) throw PFileException(PFileException::Kind::InvalidFile, m_path);
}

uint32_t PTextFile::EffectiveCodePage() const {
  return m_codePage != 0 ? m_codePage : AnsiCodePage();
}

// The converter is cached per code page and rebuilt whenever the effective page differs from the
// cached one. An invalid converter stays cached and raises 2000 on every call.
const CodePageConverter& PTextFile::Converter() {
  uint32_t codePage = EffectiveCodePage();
  if (!m_converter || m_converter->codePage() != codePage)
    m_converter = std::make_unique<CodePageConverter>(codePage);
  if (!m_converter->valid()) ThrowEncoding(PTextFileException::kCodePageNotInstalled);
  return *m_converter;
}

void PTextFile::Open(const std::filesystem::path& path, uint32_t flags) {
  // Reopening closes the previous file first; a flush error there is thrown before the new path is
  // touched.
  if (m_fd >= 0) Close();
  m_path = path;
  // The low two bits select read, write or read-write; the share and type flags are not consulted.
  uint32_t access = flags & 3;
  int fd = -1;
  // The two target checks run before the PReplacementFile is created, and all writes then go to
  // the descriptor it hands out until Close commits it.
  if (flags & modeSecret) {
    // Written beside the target and put in its place by Close().
    CheckSecretFileTarget(path);
    RemoveLeftoverTemporaryFiles(path);
    m_replacement = std::make_unique<PReplacementFile>(path);
    fd = m_replacement->Descriptor();
  } else {
    // Only regular files: a FIFO or device is refused, never waited on.
    struct stat info {};
    // stat fails for a file that does not exist yet, and opening then decides. CheckRegularFile
    // repeats the test on the opened descriptor, since the path can change between stat and open.
    if (::stat(path.c_str(), &info) == 0) {
      if (S_ISDIR(info.st_mode)) throw IsDirectoryError(path);
      if (!S_ISREG(info.st_mode)) throw NotRegularFileError(path);
    }
    // O_NONBLOCK keeps open from waiting on a FIFO with no peer; it is cleared again once the
    // descriptor is known to be a regular file.
    int oflags = O_CLOEXEC | O_NONBLOCK;
    oflags |= access == modeWrite ? O_WRONLY : access == modeReadWrite ? O_RDWR : O_RDONLY;
    if (flags & modeCreate) oflags |= O_CREAT | ((flags & modeNoTruncate) ? 0 : O_TRUNC);
    // The 0600 mode matters only when O_CREAT actually creates the file.
    fd = ::open(path.c_str(), oflags, S_IRUSR | S_IWUSR);
    if (fd < 0 && errno == EISDIR) throw IsDirectoryError(path);
    // A non-blocking write open of a FIFO with no reader fails with ENXIO, so it is reported as
    // not a regular file.
    if (fd < 0 && errno == ENXIO) throw NotRegularFileError(path);
    if (fd < 0) ThrowErrno(errno);
    try {
      CheckRegularFile(fd, path);
    } catch (...) {
      ::close(fd);
      throw;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  // Resets only the per-file state; the line-end style, code page and byte-order-mark setting
  // carry over from before Open.
  m_fd = fd;
  m_position = 0;
  m_readBuffer.clear();
  m_readStart = 0;
  m_writeBuffer.clear();
  m_pendingUnit.reset();
  m_bomLength = 0;
  // A byte-order mark overrides any encoding set before opening. Without one, a preset encoding
  // stays and ANSI is the default; a write-only file defaults to UTF-16 LE. For example, a file
  // starting EF BB BF 41 becomes kUtf8 with m_bomLength 3, and an empty file reads -1 everywhere
  // and becomes ANSI.
  if (access != modeWrite) {
    int b0 = PeekByte(0), b1 = PeekByte(1), b2 = PeekByte(2);
    if (b0 == 0xFF && b1 == 0xFE) {
      m_encoding = kUtf16LE;
      m_bomLength = 2;
    } else if (b0 == 0xFE && b1 == 0xFF) {
      m_encoding = kUtf16BE;
      m_bomLength = 2;
    } else if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF) {
      m_encoding = kUtf8;
      m_bomLength = 3;
    } else if (m_encoding == kEncodingUnknown) {
      m_encoding = kAnsi;
    }
  } else if (m_encoding == kEncodingUnknown) {
    m_encoding = kUtf16LE;
  }
}

// Only PFileException and its subclasses are caught; any other exception propagates.
bool PTextFile::Open(const std::filesystem::path& path, uint32_t flags,
                     std::optional<PFileException>* error) {
  try {
    Open(path, flags);
    return true;
  } catch (const PFileException& e) {
    if (error) error->emplace(e);
    return false;
  }
}

void PTextFile::Flush() {
  if (m_fd < 0 || m_writeBuffer.empty()) return;
  std::string_view rest(m_writeBuffer);
  uint64_t at = m_writeStart;
  while (!rest.empty()) {
    // Writes at m_writeStart, looping over short writes and retrying EINTR; a write of zero bytes
    // is reported as EIO. The buffer is cleared before throwing, so a failed run is dropped and
    // not written again.
    ssize_t written = ::pwrite(m_fd, rest.data(), rest.size(), static_cast<off_t>(at));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      int error = written < 0 ? errno : EIO;
      m_writeBuffer.clear();
      ThrowErrno(error);
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
    at += static_cast<uint64_t>(written);
  }
  m_writeBuffer.clear();
}

// On an already closed file, Close only forgets the encoding.
void PTextFile::Close() {
  if (m_fd < 0) {
    m_encoding = kEncodingUnknown;
    return;
  }
  int fd = m_fd;
  // If the final flush fails, the descriptor is still released (for modeSecret by dropping the
  // replacement, which leaves the target alone) before the error is rethrown.
  try {
    Flush();
  } catch (...) {
    if (m_replacement) {
      m_replacement.reset();  // removes the unfinished file
    } else {
      ::close(fd);
    }
    m_fd = -1;
    m_encoding = kEncodingUnknown;
    throw;
  }
  m_fd = -1;
  m_encoding = kEncodingUnknown;
  m_bomLength = 0;
  m_readBuffer.clear();
  m_pendingUnit.reset();
  if (m_replacement) {
    // Moved out first so that m_replacement is already empty if Commit throws.
    std::unique_ptr<PReplacementFile> replacement = std::move(m_replacement);
    replacement->Commit();
    return;
  }
  // An EINTR from close is not reported.
  if (::close(fd) != 0 && errno != EINTR) ThrowErrno(errno);
}

// Only the logical position moves; the buffers keep their own file positions and are checked
// against m_position. A parked surrogate half belongs to the old position and is dropped.
void PTextFile::Seek(uint64_t position) {
  RequireOpen();
  m_position = position;
  m_pendingUnit.reset();
}

// Flushing first makes fstat count bytes still held in the write buffer.
uint64_t PTextFile::GetLength() {
  RequireOpen();
  Flush();
  struct stat info {};
  if (::fstat(m_fd, &info) != 0) ThrowErrno(errno);
  return static_cast<uint64_t>(info.st_size);
}

uint64_t PTextFile::SeekToEnd() {
  Seek(GetLength());
  return m_position;
}

// --- Reading ---------------------------------------------------------------------------

bool PTextFile::Fill(std::size_t count) {
  // If the wanted range already lies in the buffer, nothing is read. Otherwise pending writes are
  // flushed so the read sees them, and the buffer is refilled from m_position. A result of false
  // means the file ends sooner: with a 10-byte file and m_position 9, Fill(2) reads 1 byte and
  // returns false.
  if (m_position >= m_readStart && m_position + count <= m_readStart + m_readBuffer.size())
    return true;
  Flush();
  m_readBuffer.resize(std::max(count, kBufferBytes));
  std::size_t got = 0;
  while (got < m_readBuffer.size()) {
    ssize_t n = ::pread(m_fd, m_readBuffer.data() + got, m_readBuffer.size() - got,
                        static_cast<off_t>(m_position + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      m_readBuffer.clear();
      ThrowErrno(error);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  m_readBuffer.resize(got);
  m_readStart = m_position;
  return got >= count;
}

// Looks ahead without moving m_position.
int PTextFile::PeekByte(std::size_t offset) {
  if (!Fill(offset + 1)) return -1;
  return m_readBuffer[static_cast<std::size_t>(m_position - m_readStart) + offset];
}

// Returns nothing only at a clean end of file; a character cut off by the end throws instead.
std::optional<char16_t> PTextFile::ReadUnit() {
  if (m_pendingUnit) {
    char16_t unit = *m_pendingUnit;
    m_pendingUnit.reset();
    return unit;
  }
  auto next = [this]() {
    int byte = PeekByte(0);
    if (byte >= 0) ++m_position;
    return byte;
  };
  int b0 = next();
  if (b0 < 0) return std::nullopt;
  switch (m_encoding) {
    case kUtf16LE:
    case kUtf16BE: {
      int b1 = next();
      // An odd trailing byte in a UTF-16 file is reported as EndOfFile.
      if (b1 < 0) throw PFileException(PFileException::Kind::EndOfFile, m_path);
      return static_cast<char16_t>(m_encoding == kUtf16LE ? (b0 | (b1 << 8)) : ((b0 << 8) | b1));
    }
    case kUtf8: {
      // The lead byte gives the count of continuation bytes (110xxxxx one, 1110xxxx two, 11110xxx
      // three); any other lead byte raises 2001.
      if (b0 < 0x80) return static_cast<char16_t>(b0);
      int more;
      uint32_t value;
      if ((b0 & 0xE0) == 0xC0) {
        more = 1;
        value = static_cast<uint32_t>(b0 & 0x1F);
      } else if ((b0 & 0xF0) == 0xE0) {
        more = 2;
        value = static_cast<uint32_t>(b0 & 0x0F);
      } else if ((b0 & 0xF8) == 0xF0) {
        more = 3;
        value = static_cast<uint32_t>(b0 & 0x07);
      } else {
        ThrowEncoding(PTextFileException::kInvalidEncoding);
      }
      for (int i = 0; i < more; ++i) {
        int b = PeekByte(0);
        // A missing or non-10xxxxxx continuation byte raises 2001; the bytes read before it have
        // already advanced m_position.
        if (b < 0 || (b & 0xC0) != 0x80) ThrowEncoding(PTextFileException::kInvalidEncoding);
        ++m_position;
        value = (value << 6) | static_cast<uint32_t>(b & 0x3F);
      }
      if (value < 0x10000) return static_cast<char16_t>(value);
      if (value > 0x10FFFF) ThrowEncoding(PTextFileException::kInvalidEncoding);
      // A value above U+FFFF is split into a surrogate pair whose low half waits in m_pendingUnit.
      // For U+1F600, value becomes 0xF600, giving 0xD83D now and 0xDE00 on the next call.
      value -= 0x10000;
      m_pendingUnit = static_cast<char16_t>(0xDC00 | (value & 0x3FF));
      return static_cast<char16_t>(0xD800 | (value >> 10));
    }
    default: {  // ANSI
      // A lead byte of the code page pulls in a second byte. An empty conversion yields U+FFFD, a
      // two-unit result parks its second unit, and a failed conversion raises 2000.
      const CodePageConverter& converter = Converter();
      char bytes[2] = {static_cast<char>(b0), 0};
      std::size_t length = 1;
      if (converter.IsLeadByte(static_cast<uint8_t>(b0))) {
        int b1 = next();
        if (b1 < 0) throw PFileException(PFileException::Kind::EndOfFile, m_path);
        bytes[1] = static_cast<char>(b1);
        length = 2;
      }
      std::optional<std::u16string> text = converter.ToUtf16(std::string_view(bytes, length));
      if (!text) ThrowEncoding(PTextFileException::kCodePageNotInstalled);
      if (text->empty()) return u'\uFFFD';
      if (text->size() > 1) m_pendingUnit = (*text)[1];
      return (*text)[0];
    }
  }
}

// CR LF, LF and a lone CR all come back as one LF. The byte after a CR is inspected at the width
// of the encoding, and an LF there is consumed. In ANSI files the ending seen is stored in
// m_lineEnd, so later writes through this object use the same style.
std::optional<char16_t> PTextFile::ReadChar() {
  std::optional<char16_t> unit = ReadUnit();
  if (!unit || (*unit != u'\r' && *unit != u'\n')) return unit;
  if (*unit == u'\n') {
    if (m_encoding == kAnsi) m_lineEnd = kLf;
    return u'\n';
  }
  bool lineFeedFollows;
  std::size_t width = 1;
  if (m_encoding == kUtf16LE) {
    lineFeedFollows = PeekByte(0) == 0x0A && PeekByte(1) == 0x00;
    width = 2;
  } else if (m_encoding == kUtf16BE) {
    lineFeedFollows = PeekByte(0) == 0x00 && PeekByte(1) == 0x0A;
    width = 2;
  } else {
    lineFeedFollows = PeekByte(0) == 0x0A;
  }
  if (lineFeedFollows) m_position += width;
  if (m_encoding == kAnsi) m_lineEnd = lineFeedFollows ? kCrLf : kCr;
  return u'\n';
}

// Only a position inside the mark is moved past it, so reads from the start never return the mark
// as text.
void PTextFile::SkipByteOrderMark() {
  if (m_position < static_cast<uint64_t>(m_bomLength)) {
    m_position = static_cast<uint64_t>(m_bomLength);
    m_pendingUnit.reset();
  }
}

// An empty line still returns true because its line end was read; false only means the end of the
// file came with nothing read.
bool PTextFile::ReadString(std::u16string& line) {
  RequireOpen();
  SkipByteOrderMark();
  line.clear();
  bool any = false;
  while (std::optional<char16_t> c = ReadChar()) {
    if (*c == u'\n') return true;
    line += *c;
    any = true;
  }
  return any;
}

// Stops after bufferSize - 1 characters. For example, with bufferSize 4 at most 3 characters are
// read, and with bufferSize 0 or 1 nothing is read and the result is false.
bool PTextFile::ReadString(std::u16string& text, std::size_t bufferSize) {
  RequireOpen();
  SkipByteOrderMark();
  text.clear();
  while (text.size() + 1 < bufferSize) {
    std::optional<char16_t> c = ReadChar();
    if (!c) break;
    text += *c;
    if (*c == u'\n') break;
  }
  return !text.empty();
}

// With stopChars u",;" and input "ab,c", text becomes "ab", *stopFound becomes ',' and the result
// is true; the comma is consumed.
bool PTextFile::ReadString(std::u16string& text, std::size_t bufferSize,
                           std::u16string_view stopChars, char16_t* stopFound) {
  RequireOpen();
  SkipByteOrderMark();
  text.clear();
  if (stopFound) *stopFound = 0;
  while (text.size() + 1 < bufferSize) {
    std::optional<char16_t> c = ReadChar();
    if (!c) return !text.empty();
    if (stopChars.find(*c) != std::u16string_view::npos) {
      if (stopFound) *stopFound = *c;
      return true;
    }
    text += *c;
  }
  // A full buffer also returns true, with *stopFound left at 0.
  return true;
}

// --- Writing -----------------------------------------------------------------------------

void PTextFile::WriteBytes(std::string_view bytes) {
  // Writing makes the read buffer stale and invalidates any parked half, so both are dropped. A
  // write that does not continue the buffered run is preceded by a flush, which keeps the buffer
  // one contiguous run from m_writeStart: after 10 bytes at 0 and Seek(100), those 10 bytes are
  // flushed and a new run starts at 100.
  if (bytes.empty()) return;
  m_readBuffer.clear();
  m_pendingUnit.reset();
  if (!m_writeBuffer.empty() && m_writeStart + m_writeBuffer.size() != m_position) Flush();
  if (m_writeBuffer.empty()) m_writeStart = m_position;
  m_writeBuffer.append(bytes);
  m_position += bytes.size();
  if (m_writeBuffer.size() >= kBufferBytes) Flush();
}

// Each UTF-16 unit is split into low and high bytes in the order of the endianness. UTF-8 uses one
// to three bytes per unit, for example U+00E9 becoming C3 A9, and four bytes for a valid surrogate
// pair.
void PTextFile::WriteEncoded(std::u16string_view text) {
  std::string bytes;
  switch (m_encoding) {
    case kUtf16LE:
    case kUtf16BE:
      bytes.reserve(text.size() * 2);
      for (char16_t c : text) {
        char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
        bytes += m_encoding == kUtf16LE ? low : high;
        bytes += m_encoding == kUtf16LE ? high : low;
      }
      break;
    case kUtf8:
      bytes.reserve(text.size() * 3);
      for (std::size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c < 0x80) {
          bytes += static_cast<char>(c);
        } else if (c < 0x800) {
          bytes += static_cast<char>(0xC0 | (c >> 6));
          bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
          uint32_t value = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
          ++i;
          bytes += static_cast<char>(0xF0 | (value >> 18));
          bytes += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
          bytes += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
          bytes += static_cast<char>(0x80 | (value & 0x3F));
        } else {
          bytes += static_cast<char>(0xE0 | (c >> 12));
          bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
          bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
      }
      break;
    default: {
      // ANSI text goes through the code page, and a failed conversion raises 2000.
      std::optional<std::string> converted = Converter().FromUtf16(text);
      if (!converted) ThrowEncoding(PTextFileException::kCodePageNotInstalled);
      bytes = std::move(*converted);
    }
  }
  WriteBytes(bytes);
}

void PTextFile::WriteString(std::u16string_view text) {
  RequireOpen();
  // The byte-order mark is written only at position 0 and also sets m_bomLength, so reads through
  // the same object skip it.
  if (m_position == 0 && m_writeByteOrderMark) {
    switch (m_encoding) {
      case kUtf16LE:
        WriteBytes("\xFF\xFE");
        m_bomLength = 2;
        break;
      case kUtf16BE:
        WriteBytes("\xFE\xFF");
        m_bomLength = 2;
        break;
      case kUtf8:
        WriteBytes("\xEF\xBB\xBF");
        m_bomLength = 3;
        break;
      default:
        break;
    }
  }
  // An unset style means CR LF. Only LF is rewritten; a CR already in the text passes through
  // unchanged.
  std::u16string_view lineEnd = m_lineEnd == kLf ? u"\n" : m_lineEnd == kCr ? u"\r" : u"\r\n";
  std::u16string converted;
  converted.reserve(text.size() + 16);
  for (char16_t c : text) {
    if (c == u'\n')
      converted += lineEnd;
    else
      converted += c;
  }
  WriteEncoded(converted);
}

void PTextFile::WriteString(std::string_view text) {
  RequireOpen();
  // For a Unicode file, the 8-bit text is first converted with the code page and then takes the
  // wide path, which handles the byte-order mark and line ends.
  if (m_encoding != kAnsi) {
    std::optional<std::u16string> wide = Converter().ToUtf16(text);
    if (!wide) ThrowEncoding(PTextFileException::kCodePageNotInstalled);
    WriteString(std::u16string_view(*wide));
    return;
  }
  // An ANSI file gets the bytes unchanged except for LF, which becomes the current line-end style.
  std::string_view lineEnd = m_lineEnd == kLf ? "\n" : m_lineEnd == kCr ? "\r" : "\r\n";
  std::string converted;
  converted.reserve(text.size() + 16);
  for (char c : text) {
    if (c == '\n')
      converted += lineEnd;
    else
      converted += c;
  }
  WriteBytes(converted);
}

}  // namespace quillock
