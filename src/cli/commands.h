#pragma once
// The commands of quillock-cli. Each returns the exit status or throws
// UserError / UsageError (see cli_common.h).
#include <string>
#include <vector>

namespace quillock::cli {

using Args = std::vector<std::string>;

int CmdCreate(const Args& args);
int CmdInfo(const Args& args);
int CmdLs(const Args& args);
int CmdShow(const Args& args);
int CmdAdd(const Args& args);
int CmdPasswd(const Args& args);
int CmdExport(const Args& args);
// command_features.cpp
int CmdSearch(const Args& args);
int CmdEmbed(const Args& args);
int CmdExtract(const Args& args);
int CmdAttach(const Args& args);
int CmdExpiring(const Args& args);

}  // namespace quillock::cli
