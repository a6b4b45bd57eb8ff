/*
 * Creates a uniquely named folder under the system temp directory for one test and deletes it with
 * all its contents on destruction. The file helpers read or replace whole files in binary mode.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quillock::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillock-test-XXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX in place, which is why the pattern is a mutable string;
  // on failure the constructor throws and no folder is kept.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

TempDir::~TempDir() {
  // A test may have taken the rights away to make writes fail.
  std::error_code error;
  std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, error);
  // The error_code overloads keep the destructor from throwing when removal fails.
  std::filesystem::remove_all(m_path, error);
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A stream that failed to open yields an empty range, so a missing file reads as empty.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteFileBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  WriteFile(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace quillock::test
