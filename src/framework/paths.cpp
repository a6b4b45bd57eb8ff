/*
 * Holds the process-wide path state, an optional program-path override and the program's own
 * variables, under one mutex, and expands stored path texts with it. ExpandPath prefixes relative
 * texts with %EXEDIR%, substitutes each %NAME% through Variable and hands the result to
 * NormalisePath. Variable looks first at ExePath and ExeDir, then at the program's variables, then
 * at the environment. SetProgramPath and SetPathVariable change what later expansions produce.
 */
#include "framework/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "framework/ini_file.h"
#include "framework/unicode.h"

// The POSIX list of "NAME=value" strings, scanned when getenv finds no exact match.
extern char** environ;

namespace quillock {
namespace {

struct PathState {
  std::mutex mutex;
  std::filesystem::path programPath;                   // empty: /proc/self/exe
  std::map<std::u16string, std::u16string> variables;  // keys upper-case
};

PathState& State() {
  static PathState state;
  return state;
}

// Only ASCII letters are folded, so map keys match names that differ in ASCII case alone.
std::u16string Upper(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return out;
}

std::filesystem::path RealProgramPath() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return path;
}

std::optional<std::u16string> Variable(std::u16string_view name) {
  std::u16string key = Upper(name);
  // These two are resolved before the lock is taken, because ProgramPath locks the same
  // non-recursive mutex; a map entry of the same name is never reached.
  if (key == u"EXEPATH") return FromFsPath(ProgramPath());
  if (key == u"EXEDIR") return FromFsPath(ProgramDir());
  {
    PathState& state = State();
    std::lock_guard lock(state.mutex);
    auto it = state.variables.find(key);
    if (it != state.variables.end()) return it->second;
  }
  std::string narrow = Utf16ToUtf8(name);
  if (const char* value = std::getenv(narrow.c_str())) return Utf8ToUtf16(value);
  // Variable names of paths written on Windows ignore case.
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    if (EqualsIgnoringCase(Utf8ToUtf16(text.substr(0, equals)), name))
      return Utf8ToUtf16(text.substr(equals + 1));
  }
  return std::nullopt;
}

}  // namespace

std::filesystem::path ProgramPath() {
  PathState& state = State();
  {
    std::lock_guard lock(state.mutex);
    if (!state.programPath.empty()) return state.programPath;
  }
  // Read once on first use and kept for the rest of the run.
  static const std::filesystem::path real = RealProgramPath();
  return real;
}

std::filesystem::path ProgramDir() {
  return ProgramPath().parent_path();
}

void SetProgramPath(const std::filesystem::path& path) {
  PathState& state = State();
  std::lock_guard lock(state.mutex);
  // A relative path is made absolute against the working directory at the time of this call.
  state.programPath = path.empty() ? path : std::filesystem::absolute(path);
}

void SetPathVariable(std::u16string_view name, std::u16string_view value) {
  PathState& state = State();
  std::lock_guard lock(state.mutex);
  if (value.empty())
    state.variables.erase(Upper(name));
  else
    state.variables[Upper(name)] = std::u16string(value);
}

std::u16string NormalisePath(std::u16string_view text) {
  std::u16string path(text);
  for (char16_t& c : path)
    if (c == u'\\') c = u'/';
  std::u16string prefix;
  std::size_t pos = 0;
  // Exactly two leading slashes are kept as "//"; three or more fall to the single-slash case, and
  // the empty parts between them are dropped.
  if (path.size() >= 2 && path[0] == u'/' && path[1] == u'/' &&
      (path.size() == 2 || path[2] != u'/')) {
    prefix = u"//";
    pos = 2;
  } else if (!path.empty() && path[0] == u'/') {
    prefix = u"/";
    pos = 1;
  }
  // Checked beyond the prefix, so "/" or "//" alone is not counted as a trailing slash.
  bool trailingSlash = path.size() > pos && path.back() == u'/';
  std::vector<std::u16string> parts;
  while (pos <= path.size()) {
    std::size_t slash = path.find(u'/', pos);
    if (slash == std::u16string::npos) slash = path.size();
    std::u16string part = path.substr(pos, slash - pos);
    pos = slash + 1;
    if (part.empty() || part == u".") continue;
    // Example: "a/../../b" pops a, then keeps ".." because nothing is left, giving "../b"; under a
    // prefix the extra ".." is dropped, so "/../b" gives "/b".
    if (part == u"..") {
      if (!parts.empty() && parts.back() != u"..") {
        parts.pop_back();
      } else if (prefix.empty()) {
        parts.push_back(part);  // a relative path keeps what it cannot resolve
      }
      continue;
    }
    parts.push_back(std::move(part));
  }
  std::u16string out = prefix;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += u'/';
    out += parts[i];
  }
  if (trailingSlash && !parts.empty() && parts.back() != u"..") out += u'/';
  // A text that reduces to nothing, such as "./", becomes "." rather than empty.
  if (out.empty() && !text.empty()) out = u".";
  return out;
}

std::u16string ExpandPath(std::u16string_view text) {
  std::u16string source(text);
  if (source.find(u'%') == std::u16string::npos && !source.empty() && source[0] == u'.' &&
      source.size() < 250) {
    source = u"%EXEDIR%/" + source;
  }
  std::u16string out;
  std::size_t i = 0;
  while (i < source.size()) {
    std::size_t open = source.find(u'%', i);
    if (open == std::u16string::npos) {
      out.append(source, i);
      break;
    }
    out.append(source, i, open - i);
    std::size_t close = source.find(u'%', open + 1);
    if (close == std::u16string::npos) {
      out.append(source, open);
      break;
    }
    std::u16string_view name = std::u16string_view(source).substr(open + 1, close - open - 1);
    // An empty name ("%%") is not looked up and is copied literally.
    std::optional<std::u16string> value = name.empty() ? std::nullopt : Variable(name);
    if (value) {
      out += *value;
      i = close + 1;
    } else {
      // An unknown name stays as it is.
      out.append(source, open, close - open + 1);
      // Resuming after the closing "%" means it never opens another name: with A unknown, "%A%B%"
      // keeps "%A%" and then "B%" as text.
      i = close + 1;
    }
  }
  return NormalisePath(out);
}

std::filesystem::path ToFsPath(std::u16string_view text) {
  return std::filesystem::path(Utf16ToUtf8(text));
}

std::u16string FromFsPath(const std::filesystem::path& path) {
  return Utf8ToUtf16(path.native());
}

}  // namespace quillock
