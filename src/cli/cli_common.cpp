/*
 * Shared helpers for the command-line commands: UTF-8 conversion, option parsing, reading secrets
 * from a terminal or a pipe, cipher names, and opening a document. A command builds an Arguments
 * from its words, checks the positional count, then calls OpenDocument. OpenDocument reads the
 * file header first and asks for a password only when the header needs one. The full document is
 * opened only after the key has been verified. Secrets are read byte by byte into self-wiping
 * buffers and converted to UTF-16 without passing through a std::string.
 */
#include "cli/cli_common.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "framework/file_exception.h"
#include "framework/unicode.h"
#include "interchange/local_system.h"

namespace quillock::cli {

std::string ToUtf8(std::u16string_view text) {
  return Utf16ToUtf8(text);
}
std::u16string FromUtf8(std::string_view text) {
  return Utf8ToUtf16(text);
}

// --- arguments -------------------------------------------------------------------

Arguments::Arguments(const std::vector<std::string>& args,
                     const std::vector<std::string>& valueOptions,
                     const std::vector<std::string>& flagOptions) {
  auto contains = [](const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  // Set by a bare "--": every later word is positional, even one starting with '-'.
  bool onlyPositional = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A word shorter than two characters is positional, so a lone "-" never counts as an option.
    if (onlyPositional || arg.size() < 2 || arg[0] != '-') {
      m_positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyPositional = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> inlineValue;
    // Only long options are split at '=': "--cipher=aes" gives name "--cipher" and value "aes". A
    // short option such as "-o=x" keeps its whole text as the name and is rejected as unknown.
    if (size_t eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    if (contains(valueOptions, name)) {
      if (inlineValue) {
        m_values.emplace_back(name, *inlineValue);
      } else if (i + 1 < args.size()) {
        // The next word becomes the value even if it starts with '-', and it is skipped by the
        // loop.
        m_values.emplace_back(name, args[++i]);
      } else {
        throw UsageError("option " + name + " needs a value");
      }
    } else if (contains(flagOptions, name) && !inlineValue) {
      m_flags.push_back(name);
    } else {
      throw UsageError("unknown option " + arg);
    }
  }
}

bool Arguments::Flag(const std::string& name) const {
  return std::find(m_flags.begin(), m_flags.end(), name) != m_flags.end();
}

// Repeated options are kept in order and the last one wins. For "--delay 1 --delay 5" this returns
// "5".
std::optional<std::string> Arguments::Value(const std::string& name) const {
  std::optional<std::string> result;
  for (const auto& [key, value] : m_values) {
    if (key == name) result = value;
  }
  return result;
}

// Every occurrence of the option, in command-line order; empty when it was not given.
std::vector<std::string> Arguments::Values(const std::string& name) const {
  std::vector<std::string> result;
  for (const auto& [key, value] : m_values) {
    if (key == name) result.push_back(value);
  }
  return result;
}

void Arguments::ExpectPositional(size_t min, size_t max) const {
  if (m_positional.size() < min) throw UsageError("missing argument");
  if (m_positional.size() > max) throw UsageError("too many arguments");
}

// --- secrets -------------------------------------------------------------------------

namespace {

// One line of standard input into a self-wiping buffer, read with read(2)
// byte by byte: no copy passes through stdio's buffer, and nothing after the
// line is taken from the input. False at the end of input with nothing read.
bool ReadLine(SecureVector<char>& line) {
  line.clear();
  for (;;) {
    // Capacity is grown here, 64 bytes and then doubling (64, 128, 256, ...), so push_back never
    // has to grow the buffer itself.
    if (line.size() == line.capacity()) line.reserve(std::max<size_t>(64, 2 * line.capacity()));
    // A zero placeholder is pushed first, and read(2) then writes the byte straight into that
    // slot.
    line.push_back(0);
    const ssize_t n = ::read(STDIN_FILENO, &line.back(), 1);
    if (n < 0 && errno == EINTR) {
      // An interrupted read drops its placeholder and tries again, so a signal does not end the
      // line.
      line.pop_back();
      continue;
    }
    // End of input, a read error or the newline ends the line. The slot holding the newline or the
    // unused placeholder is zeroed and dropped.
    if (n <= 0 || line.back() == '\n') {
      const bool complete = n > 0;
      line.back() = 0;
      line.pop_back();
      // A last line without a newline still counts when it has bytes; only an empty end of input
      // returns false.
      if (!complete) return !line.empty();
      break;
    }
  }
  // A trailing carriage return is stripped, so "ab\r\n" yields "ab".
  if (!line.empty() && line.back() == '\r') {
    line.back() = 0;
    line.pop_back();
  }
  return true;
}

}  // namespace

SecureString ReadSecret(const char* prompt) {
  SecureVector<char> line;
  bool terminal = ::isatty(STDIN_FILENO) != 0;
  if (!terminal) {
    // Without a terminal no prompt is written, and the next line of input is the secret.
    if (!ReadLine(line)) throw UserError("no password on standard input");
  } else {
    std::fputs(prompt, stderr);
    // Flushed so the prompt appears before the blocking read.
    std::fflush(stderr);
    termios old{};
    // Echo is turned off only when the terminal settings could be read. The same flag decides
    // whether they are restored afterwards.
    bool restore = ::tcgetattr(STDIN_FILENO, &old) == 0;
    if (restore) {
      termios quiet = old;
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    bool ok = ReadLine(line);
    // TCSAFLUSH also discards input that was typed but not yet read. The old settings go back
    // before any error is thrown.
    if (restore) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    // The Enter key was not echoed, so the newline is written here to end the prompt line.
    std::fputc('\n', stderr);
    if (!ok) throw UserError("no password entered");
  }
  return SecureUtf8ToUtf16(std::string_view(line.data(), line.size()));
}

SecureString ReadNewPassword() {
  SecureString first = ReadSecret("New password: ");
  if (::isatty(STDIN_FILENO) == 0) {
    // From a pipe the repetition is optional: a script may give the password
    // once; a second line, when there is one, must agree with the first.
    SecureVector<char> line;
    // End of input after the first line accepts the single password.
    if (!ReadLine(line)) return first;
    if (SecureUtf8ToUtf16(std::string_view(line.data(), line.size())) != first) {
      throw UserError("The first password does not match the second.");
    }
    return first;
  }
  SecureString second = ReadSecret("Repeat the new password: ");
  if (first != second) throw UserError("The first password does not match the second.");
  return first;
}

// --- ciphers ---------------------------------------------------------------------------

uint32_t CipherFromName(const std::optional<std::string>& name, uint32_t fallback) {
  // A missing --cipher gives the fallback. The older Blowfish form has no name, so it can never be
  // chosen here.
  if (!name) return fallback;
  if (*name == "blowfish") return kCipherBlowfish;
  if (*name == "twofish") return kCipherTwofish;
  if (*name == "aes") return kCipherAES;
  if (*name == "none") return kCipherNone;
  throw UsageError("unknown cipher '" + *name + "' (blowfish, twofish, aes or none)");
}

std::string CipherName(uint32_t type) {
  switch (type) {
    case kCipherBlowfishAnsi:
      return "Blowfish (448 bits, older password form)";
    case kCipherBlowfish:
      return "Blowfish (448 bits)";
    case kCipherTwofish:
      return "Twofish (256 bits)";
    case kCipherAES:
      return "AES, Rijndael (256 bits)";
    case kCipherNone:
      return "No Password";
    default:
      return "unknown";
  }
}

// --- documents --------------------------------------------------------------------------

std::unique_ptr<CMainDoc> OpenDocument(const std::filesystem::path& path, bool readOnly,
                                       bool noPassword) {
  // A command that writes the file fails before any work (before even the
  // password) while another copy of the program has the file open, instead of
  // failing at the save. Once open, the document's own lock keeps other
  // writers out the same way.
  if (!readOnly && FileInUseByOthers(path))
    throw UserError(PFileException::InUse("open", path).what());
  // Only the header is read at this point, which is enough to learn whether a password is needed
  // and to check it.
  std::unique_ptr<CMainDoc> header = CMainDoc::ReadHeaderOnly(path);
  std::optional<CMasterKey> conversionKey;
  CMasterKey masterKey;
  if (header->NeedsNoPassword()) {
    // A file that needs no password is verified with the empty password, and the --no-password
    // flag plays no part.
    masterKey = header->VerifyPassword(u"", &conversionKey);
  } else {
    // --no-password turns a prompt into an error, so scripts never block waiting for input.
    if (noPassword) throw UserError("\"" + path.string() + "\" is protected by a password");
    SecureString password = ReadSecret("Password: ");
    masterKey = header->VerifyPassword(password.view(), &conversionKey);
  }
  auto doc = std::make_unique<CMainDoc>();
  // The conversion key filled in by VerifyPassword is passed on to Open together with the master
  // key.
  doc->Open(path, masterKey, readOnly, conversionKey);
  // A placeholder document is one that opened without usable content; its pending message becomes
  // the error.
  if (doc->IsPlaceholder()) throw UserError(ToUtf8(doc->GetPendingMessage()));
  return doc;
}

CEntry* FindNode(CMainDoc& doc, const std::string& path) {
  // An empty path means the root, which is how commands given no PATH start at the top.
  if (path.empty()) return doc.GetRoot();
  CEntry* node = doc.FindEntryByPath(FromUtf8(path));
  if (!node) throw UserError("no entry or folder \"" + path + "\"");
  return node;
}

}  // namespace quillock::cli
