/*
 * Filters what the command-line tool writes so that control characters from file contents reach a
 * terminal only as visible escapes. Escape splits a UTF-8 text into runs that pass unchanged and
 * escape strings that take the place of the other characters. Out and ForErrors feed it different
 * sinks: direct writes to standard output, or appends to a new string for standard error. The
 * global flag set by --escape forces escaping even when the stream is not a terminal.
 */
#include "cli/terminal_output.h"

#include <unicode/utf8.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace quillock::cli {
namespace {

bool g_alwaysEscape = false;

// Calls plain(run) for each run of bytes that can go as they are and
// escaped(text) for each escape in their place.
template <typename Plain, typename Escaped>
void Escape(std::string_view text, Plain plain, Escaped escaped) {
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t run = 0;
  int32_t i = 0;
  while (i < length) {
    const int32_t start = i;
    UChar32 c = 0;
    // U8_NEXT advances i past one code point, or past an ill-formed sequence, in which case c is
    // negative. Example: "a\x1Bb" gives plain("a"), escaped("\x1B"), plain("b").
    U8_NEXT(data, i, length, c);
    // DEL (0x7F) and the C1 range 0x80–0x9F fall outside keep, so they are escaped.
    const bool keep = c == '\t' || c == '\n' || (c >= 0x20 && c < 0x7F) || c > 0x9F;
    if (keep) continue;
    if (start > run) plain(text.substr(static_cast<size_t>(run), static_cast<size_t>(start - run)));
    char escape[8];
    if (c >= 0x80) {
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
      escaped(std::string_view(escape));
    } else if (c >= 0) {
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(c));
      escaped(std::string_view(escape));
    } else {
      // Ill-formed: each of its bytes.
      for (int32_t k = start; k < i; ++k) {
        std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(data[k]));
        escaped(std::string_view(escape));
      }
    }
    run = i;
  }
  if (length > run) plain(text.substr(static_cast<size_t>(run)));
}

void Write(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

void SetAlwaysEscape(bool always) {
  g_alwaysEscape = always;
}

bool EscapesOutput() {
  return g_alwaysEscape || ::isatty(STDOUT_FILENO) == 1;
}

void Out(std::string_view text) {
  if (!EscapesOutput()) {
    Write(text);
    return;
  }
  // The same Write is passed for both sinks, so the text is written in place, run by run.
  Escape(text, Write, Write);
}

std::string ForErrors(std::string_view text) {
  // The test here is on standard error, independent of where standard output goes.
  if (!g_alwaysEscape && ::isatty(STDERR_FILENO) != 1) return std::string(text);
  std::string escaped;
  escaped.reserve(text.size());
  const auto append = [&escaped](std::string_view piece) { escaped.append(piece); };
  Escape(text, append, append);
  return escaped;
}

void OutLine(std::string_view line) {
  Out(line);
  std::fputc('\n', stdout);
}

}  // namespace quillock::cli
