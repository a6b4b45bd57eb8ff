#pragma once
// The commands of quillock-cli. Each command carries its name, its usage line
// and what it does; `help` is made from them. A command returns the exit
// status or throws UserError / UsageError (see cli_common.h).
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillock::cli {

using Args = std::vector<std::string>;

struct CliCommand {
  std::string_view name;
  // The arguments after the name, as `help` shows them ("FILE [PATH] [-R]").
  std::string_view usage;
  // What the command does; a "\n" starts another line of the description.
  std::string_view summary;
  int (*run)(const Args& args);
};

// Each source file of commands offers its table; main() lists the tables.
std::span<const CliCommand> DocumentCommands();  // commands.cpp
std::span<const CliCommand> FeatureCommands();   // command_features.cpp
std::span<const CliCommand> AutoFillCommands();  // command_autofill.cpp
std::span<const CliCommand> ToolCommands();      // tool_commands.cpp
std::span<const CliCommand> SyncCommands();      // commands_sync.cpp
// desktop_commands.cpp, in builds with the X11 desktop (QUILLOCK_CLI_DESKTOP).
std::span<const CliCommand> DesktopCommands();
std::span<const CliCommand> PrintCommands();        // commands_print.cpp (with Qt only)
std::span<const CliCommand> InterchangeCommands();  // interchange_commands.cpp

}  // namespace quillock::cli
