#pragma once
// Files of the tests: a fresh private folder for one test, removed with
// everything in it afterwards, and whole files read and written as bytes.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillock::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

 private:
  std::filesystem::path m_path;
};

// The whole file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& file);
// Replaces the file's contents.
void WriteFile(const std::filesystem::path& file, std::string_view bytes);
void WriteFileBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);

}  // namespace quillock::test
