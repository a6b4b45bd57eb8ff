#pragma once
// Runs quillock-cli as a program in a fresh folder: standard input from a
// file, standard output and error captured.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace quillock::test {

namespace fs = std::filesystem;

struct CliResult {
  int status;
  std::string out;
  std::string err;
};

// The argument quoted for the shell.
inline std::string ShellQuote(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a program with the input on its standard input; its output and the
// input pass through files in `dir`.
inline CliResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::string& input, const fs::path& dir) {
  std::ofstream(dir / "in") << input;
  std::string command = ShellQuote(program);
  for (const auto& a : args) command += " " + ShellQuote(a);
  command += " < " + ShellQuote((dir / "in").string()) + " > " +
             ShellQuote((dir / "out").string()) + " 2> " + ShellQuote((dir / "err").string());
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(dir / "out"), ReadAll(dir / "err")};
}

class CliFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("quillock-cli-" + std::to_string(rd()));
    fs::create_directories(dir);
    file = (dir / "p.kvault").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  CliResult Run(const std::vector<std::string>& args, const std::string& input) {
    return RunProgram(QUILLOCK_CLI, args, input, dir);
  }

  fs::path dir;
  std::string file;
};

}  // namespace quillock::test
