/*
 * Creates a uniquely named folder under the system temporary directory for each TempDir and
 * removes it recursively on destruction, plus whole-file binary read and write helpers.
 */
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "temp_dir.h"

namespace quillock::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillock-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so the writable buffer is passed and then kept as the
  // path.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

TempDir::~TempDir() {
  std::error_code error;
  // The error_code overload keeps the destructor from throwing.
  std::filesystem::remove_all(m_path, error);
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace quillock::test
