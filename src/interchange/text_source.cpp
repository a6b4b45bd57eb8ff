#include "interchange/text_source.h"

#include <fcntl.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "framework/paths.h"

namespace quillock {

namespace {

// The length of the well-formed UTF-8 prefix of bytes that may end in the
// middle of a sequence: complete sequences are checked, an incomplete tail is
// left for the next piece. -1 when a sequence is ill-formed.
long CheckUtf8(const uint8_t* bytes, int32_t length, bool last) {
  int32_t i = 0;
  while (i < length) {
    if (bytes[i] < 0x80) {
      ++i;
      continue;
    }
    int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
      // A sequence cut off by the end of the piece may go on in the next one.
      if (!last && length - start < 4 && U8_IS_LEAD(bytes[start])) {
        int32_t need = U8_COUNT_TRAIL_BYTES(bytes[start]) + 1;
        if (start + need > length) return start;
      }
      return -1;
    }
  }
  return length;
}

}  // namespace

bool IsWellFormedUtf8(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw PFileException::FromErrno(errno, FromFsPath(path));
  std::vector<uint8_t> buffer(64 * 1024);
  size_t carried = 0;
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(fd, buffer.data() + carried, buffer.size() - carried);
    if (n < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      throw PFileException::FromErrno(error, FromFsPath(path));
    }
    size_t length = carried + static_cast<size_t>(n);
    bool last = n == 0;
    long good = CheckUtf8(buffer.data(), static_cast<int32_t>(length), last);
    if (good < 0 || (last && static_cast<size_t>(good) != length)) {
      ok = false;
      break;
    }
    if (last) break;
    carried = length - static_cast<size_t>(good);
    std::copy(buffer.begin() + good, buffer.begin() + static_cast<long>(length), buffer.begin());
  }
  ::close(fd);
  return ok;
}

void OpenImportText(PTextFile& file, const std::filesystem::path& path) {
  file.Close();
  file.SetEncoding(IsWellFormedUtf8(path) ? PTextFile::kUtf8 : PTextFile::kAnsi);
  file.Open(path, PTextFile::modeRead);
}

}  // namespace quillock
