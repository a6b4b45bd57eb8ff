#pragma once
// Shared pieces of quillock-cli: errors, arguments, password input, opening
// and saving documents.
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/main_doc.h"
#include "storage/secure_buffer.h"

namespace quillock::cli {

constexpr int kExitOk = 0;
constexpr int kExitUserError = 1;
constexpr int kExitBadUsage = 2;

// A user error: reported as one line on stderr, exit status 1.
class UserError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bad usage: the message and a hint, exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The arguments after the command: positional ones and options.
class Arguments {
 public:
  // valueOptions take a value ("--cipher aes" or "--cipher=aes"); flagOptions do not.
  Arguments(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
            const std::vector<std::string>& flagOptions);

  const std::vector<std::string>& Positional() const { return m_positional; }
  bool Flag(const std::string& name) const;
  std::optional<std::string> Value(const std::string& name) const;
  std::vector<std::string> Values(const std::string& name) const;
  // Exactly min..max positional arguments, else UsageError.
  void ExpectPositional(size_t min, size_t max) const;

 private:
  std::vector<std::string> m_positional;
  std::vector<std::pair<std::string, std::string>> m_values;
  std::vector<std::string> m_flags;
};

// Reads a secret: from the terminal without echo (prompt on stderr), or, when
// standard input is not a terminal, the next line of standard input.
SecureString ReadSecret(const char* prompt);
// A new password: asked twice on a terminal (or the next two lines of a
// non-terminal input) and compared.
SecureString ReadNewPassword();

// The cipher type of --cipher (default aes).
uint32_t CipherFromName(const std::optional<std::string>& name, uint32_t fallback = kCipherAES);
std::string CipherName(uint32_t type);

// Opens a file for reading or changing: reads the password unless the file
// needs none (or --no-password was given for such a file).
std::unique_ptr<CMainDoc> OpenDocument(const std::filesystem::path& path, bool readOnly,
                                       bool noPassword);

// The node a path names (" | " or " / "); the root for an empty path.
CEntry* FindNode(CMainDoc& doc, const std::string& path);

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

}  // namespace quillock::cli
