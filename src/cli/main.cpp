// quillock-cli: the password file from the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "model/main_doc.h"

namespace {

using namespace quillock::cli;

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: quillock-cli <command> [arguments]\n"
      "\n"
      "commands:\n"
      "  create FILE [--cipher blowfish|twofish|aes|none] [--samples]\n"
      "                            make a new password file (default cipher aes)\n"
      "  info FILE                 format, cipher, identifiers and counts (no password)\n"
      "  ls FILE [PATH] [-R]       list a folder (PATH with \" | \" or \" / \")\n"
      "  show FILE PATH [--reveal] show an entry; passwords masked unless --reveal\n"
      "  add FILE PATH [--field LABEL=VALUE]... [--password LABEL[=VALUE]]... [--folder]\n"
      "                            add an entry or folder (a --password without a value\n"
      "                            is read like the master password)\n"
      "  passwd FILE [--cipher ...] change the master password\n"
      "  export FILE --format json [-o OUT]\n"
      "                            the whole file as JSON, unencrypted\n"
      "  search FILE TEXT [--data] [--passwords] [--case] [--word]\n"
      "                            paths of the matching entries, in tree order\n"
      "  embed FILE SOURCE         store a file among the embedded files\n"
      "  extract FILE NAME -o OUT  write an embedded file to OUT (a folder: under its name)\n"
      "  attach FILE PATH SOURCE   attach a file to an entry as a file field\n"
      "  expiring FILE             the expired and expiring entries\n"
      "  help                      show this text\n"
      "\n"
      "The master password is read from the terminal without echo, or from the first\n"
      "line of standard input when that is not a terminal (passwd and create read the\n"
      "new password twice). --no-password opens files made with --cipher none.\n"
      "Exit status: 0 success, 1 error, 2 bad usage.\n",
      out);
}

std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

}  // namespace

int main(int argc, char* argv[]) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    PrintUsage(stderr);
    return kExitBadUsage;
  }
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "help" || command == "--help" || command == "-h") {
    PrintUsage(stdout);
    return kExitOk;
  }
  struct Command {
    const char* name;
    int (*run)(const Args&);
  };
  static const Command kCommands[] = {
      {"create", CmdCreate},   {"info", CmdInfo},     {"ls", CmdLs},
      {"show", CmdShow},       {"add", CmdAdd},       {"passwd", CmdPasswd},
      {"export", CmdExport},   {"search", CmdSearch}, {"embed", CmdEmbed},
      {"extract", CmdExtract}, {"attach", CmdAttach}, {"expiring", CmdExpiring}};
  for (const Command& c : kCommands) {
    if (command != c.name) continue;
    try {
      return c.run(args);
    } catch (const UsageError& e) {
      std::fprintf(stderr, "quillock-cli %s: %s\n(see quillock-cli help)\n", c.name, e.what());
      return kExitBadUsage;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "quillock-cli: %s\n", OneLine(e.what()).c_str());
      return kExitUserError;
    }
  }
  std::fprintf(stderr, "quillock-cli: unknown command '%s'\n", command.c_str());
  return kExitBadUsage;
}
