// quillock-cli: the password file from the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/terminal_output.h"
#include "framework/process_protection.h"
#include "framework/unicode.h"
#include "model/main_doc.h"
#include "model/private_folder.h"

namespace {

using namespace quillock::cli;

const std::span<const CliCommand> kCommandTables[] = {
    DocumentCommands(), FeatureCommands(),  ToolCommands(),
    SyncCommands(),     AutoFillCommands(), InterchangeCommands(),
#ifdef QUILLOCK_CLI_DESKTOP
    DesktopCommands(),
#endif
#ifdef QUILLOCK_CLI_PRINT
    PrintCommands(),
#endif
};

constexpr size_t kSummaryColumn = 28;

// One command in the list of `help`: the usage, then the summary from
// kSummaryColumn on (on the next line when the usage is too long).
void PrintCommand(std::FILE* out, const CliCommand& command) {
  std::string line = "  " + std::string(command.name) + " " + std::string(command.usage);
  std::string_view summary = command.summary;
  if (line.size() + 1 > kSummaryColumn) {
    std::fprintf(out, "%s\n", line.c_str());
    line.clear();
  }
  while (true) {
    size_t end = summary.find('\n');
    line.resize(kSummaryColumn, ' ');
    line += summary.substr(0, end);
    std::fprintf(out, "%s\n", line.c_str());
    line.clear();
    if (end == std::string_view::npos) break;
    summary.remove_prefix(end + 1);
  }
}

void PrintUsage(std::FILE* out) {
  std::fputs("usage: quillock-cli [--escape] <command> [arguments]\n\ncommands:\n", out);
  for (std::span<const CliCommand> table : kCommandTables) {
    for (const CliCommand& command : table) PrintCommand(out, command);
  }
  PrintCommand(out, {"help", "", "show this text", nullptr});
  std::fputs(
      "\n"
      "The master password is read from the terminal without echo, or from the first\n"
      "line of standard input when that is not a terminal (a new password is asked\n"
      "twice on a terminal; from a pipe it may be given once, or twice on two lines\n"
      "that must agree). --no-password opens files made with --cipher none.\n"
      "Names and values are printed as stored; on a terminal their control characters\n"
      "are shown escaped (\\x1B, \\u009B). --escape, before the command, escapes them\n"
      "also into a pipe or file.\n"
      "Exit status: 0 success, 1 error, 2 bad usage.\n",
      out);
}

// A message as one line that cannot carry terminal escape sequences (texts
// from damaged files, odd file names).
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return quillock::EscapeForMessage(text);
}

const CliCommand* FindCommand(std::string_view name) {
  for (std::span<const CliCommand> table : kCommandTables) {
    for (const CliCommand& command : table) {
      if (command.name == name) return &command;
    }
  }
  return nullptr;
}

}  // namespace

int main(int argc, char* argv[]) {
  quillock::ProtectProcessMemory();  // before any secret is in memory
  // Decrypted files a killed run left in its private temporary folder.
  quillock::RemoveStalePrivateFolders();
  std::vector<std::string> args(argv + 1, argv + argc);
  // Global options come before the command.
  while (!args.empty() && args[0] == "--escape") {
    SetAlwaysEscape(true);
    args.erase(args.begin());
  }
  if (args.empty()) {
    PrintUsage(stderr);
    return kExitBadUsage;
  }
  const std::string name = args[0];
  args.erase(args.begin());
  if (name == "help" || name == "--help" || name == "-h") {
    PrintUsage(stdout);
    return kExitOk;
  }
  const CliCommand* command = FindCommand(name);
  if (command == nullptr) {
    std::fprintf(stderr, "quillock-cli: unknown command '%s'\n", ForErrors(OneLine(name)).c_str());
    return kExitBadUsage;
  }
  try {
    return command->run(args);
  } catch (const UsageError& e) {
    // The usage line as help shows it (no blank after a command without arguments).
    std::string usage = name;
    if (!command->usage.empty()) usage += " " + std::string(command->usage);
    std::fprintf(stderr, "quillock-cli %s: %s\nusage: quillock-cli %s\n", name.c_str(),
                 ForErrors(OneLine(e.what())).c_str(), usage.c_str());
    return kExitBadUsage;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillock-cli: %s\n", ForErrors(OneLine(e.what())).c_str());
    return kExitUserError;
  }
}
