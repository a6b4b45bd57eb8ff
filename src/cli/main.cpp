#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kExitBadUsage = 2;

void PrintUsage(std::FILE* out) {
  std::fputs(
      "usage: quillock-cli <command> [arguments]\n"
      "\n"
      "commands:\n"
      "  help    show this text\n",
      out);
}

}  // namespace

int main(int argc, char* argv[]) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    PrintUsage(stderr);
    return kExitBadUsage;
  }
  if (args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
    PrintUsage(stdout);
    return 0;
  }
  std::fprintf(stderr, "quillock-cli: unknown command '%s'\n", args[0].c_str());
  return kExitBadUsage;
}
