#pragma once
// PTextFile: a line-oriented text file in one of four encodings.
//
// Reading recognises the encoding by its byte-order mark (FF FE UTF-16 little
// endian, FE FF UTF-16 big endian, EF BB BF UTF-8); without one it is the
// encoding set before opening, or ANSI. Every line end (CR LF, LF, lone CR) is
// delivered as one line feed; in ANSI files the line end found also becomes
// the style that writing through the same object uses. Writing puts the
// byte-order mark first when it writes at position 0 (not for ANSI) and turns
// every line feed into the line end of the current style (CR LF unless set).
//
// ANSI files use a code page: the program's ANSI code page unless one is set.
// A code page that is not available raises PTextFileException 2000; a byte
// sequence that is not UTF-8 raises 2001. UTF-8 reading takes sequences of up
// to four bytes (characters beyond U+FFFF become surrogate pairs) and checks
// continuation bytes; writing writes a surrogate pair as one four-byte
// sequence and a lone surrogate half as three bytes.
//
// Files this class creates are readable by their owner only (exports hold
// decrypted data; see also modeSecret). Only regular files are opened: a
// folder, FIFO or device is refused. Other input and output errors raise
// PFileException.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/code_page.h"
#include "framework/file_exception.h"
#include "framework/secret_file.h"

namespace quillock {

// A text file whose bytes are not in its encoding, or whose code page is
// missing. Its error kind is Encoding; as a file exception it is Generic.
class PTextFileException : public PFileException {
 public:
  static constexpr int kCodePageNotInstalled = 2000;
  static constexpr int kInvalidEncoding = 2001;

  // value: the code page for kCodePageNotInstalled.
  PTextFileException(int code, std::filesystem::path path, uint32_t value = 0);

  int code() const { return m_code; }
  uint32_t value() const { return m_value; }  // the code page for 2000

  // Messages (GetErrorMessage, what()):
  // 2000: "The required codepage %1 is not installed on your system." (32580)
  // 2001: "Invalid encoding."

 private:
  int m_code;
  uint32_t m_value;
};

class PTextFile {
 public:
  enum Encoding { kEncodingUnknown = 0, kAnsi = 1, kUtf16LE = 2, kUtf16BE = 3, kUtf8 = 4 };
  enum LineEnd { kLineEndUnknown = 0, kCrLf = 1, kLf = 2, kCr = 3 };
  // Open flags. The sharing and text/binary flags are accepted and ignored
  // (the file is always binary underneath).
  enum OpenFlags : uint32_t {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
    // With modeCreate | modeWrite: the file holds secrets and is written by
    // the rules of WriteSecretFile (framework/secret_file.h): a new file of
    // mode 0600 beside the target replaces it in Close(); a symbolic link
    // there is replaced, a password file refused. Without Close() (an error
    // on the way) the target stays as it was.
    modeSecret = 0x10000,
  };

  PTextFile();
  ~PTextFile();  // closes without reporting errors; call Close() to see them
  PTextFile(const PTextFile&) = delete;
  PTextFile& operator=(const PTextFile&) = delete;

  // Only while the encoding is unknown (before opening); false otherwise.
  bool SetEncoding(int encoding);
  int GetEncoding() const { return m_encoding; }
  void SetWriteByteOrderMark(bool write) { m_writeByteOrderMark = write; }
  void SetLineEnd(int style) { m_lineEnd = style; }
  int GetLineEnd() const { return m_lineEnd; }
  // 0: the program's ANSI code page.
  void SetCodePage(uint32_t codePage);
  uint32_t GetCodePage() const { return m_codePage; }
  int GetByteOrderMarkLength() const { return m_bomLength; }

  // Throws PFileException.
  void Open(const std::filesystem::path& path, uint32_t flags);
  // The same without the exception: false and the error in *error (if given).
  bool Open(const std::filesystem::path& path, uint32_t flags,
            std::optional<PFileException>* error);
  bool IsOpen() const { return m_fd >= 0; }
  const std::filesystem::path& GetFilePath() const { return m_path; }

  // The next line without its line end; false at the end of the file with
  // nothing read.
  bool ReadString(std::u16string& line);
  // At most bufferSize - 1 characters, up to and including a line feed (as a
  // buffer of that size would take them); false at the end with nothing read.
  bool ReadString(std::u16string& text, std::size_t bufferSize);
  // The same, ending after any of the stop characters; the stop character
  // found is stored in *stopFound (0 when none) and not put in the text.
  bool ReadString(std::u16string& text, std::size_t bufferSize, std::u16string_view stopChars,
                  char16_t* stopFound);

  void WriteString(std::u16string_view text);
  // 8-bit text: converted with the code page into a Unicode file, the bytes
  // as they are into an ANSI file.
  void WriteString(std::string_view text);

  uint64_t GetPosition() const { return m_position; }
  void Seek(uint64_t position);
  void SeekToBegin() { Seek(0); }
  uint64_t SeekToEnd();
  uint64_t GetLength();
  void Flush();
  // Closes the file and forgets the encoding.
  void Close();

 private:
  [[noreturn]] void ThrowErrno(int error) const;
  [[noreturn]] void ThrowEncoding(int code) const;
  void RequireOpen() const;
  const CodePageConverter& Converter();
  uint32_t EffectiveCodePage() const;

  // Reading.
  bool Fill(std::size_t count);      // makes count bytes available at m_position
  int PeekByte(std::size_t offset);  // -1 at the end
  std::optional<char16_t> ReadUnit();
  std::optional<char16_t> ReadChar();  // line ends become one line feed
  void SkipByteOrderMark();

  // Writing.
  void WriteBytes(std::string_view bytes);
  void WriteEncoded(std::u16string_view text);

  int m_fd = -1;
  std::filesystem::path m_path;
  std::unique_ptr<PReplacementFile> m_replacement;  // modeSecret
  int m_encoding = kEncodingUnknown;
  bool m_writeByteOrderMark = true;
  int m_lineEnd = kLineEndUnknown;
  uint32_t m_codePage = 0;
  int m_bomLength = 0;
  std::unique_ptr<CodePageConverter> m_converter;

  uint64_t m_position = 0;
  std::vector<uint8_t> m_readBuffer;
  uint64_t m_readStart = 0;  // file position of m_readBuffer[0]
  std::string m_writeBuffer;
  uint64_t m_writeStart = 0;              // file position of m_writeBuffer[0]
  std::optional<char16_t> m_pendingUnit;  // second half of a surrogate pair
};

}  // namespace quillock
