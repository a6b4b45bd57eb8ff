// quillock-cli: AutoFill settings listed, and one setting's script tried on
// the active window.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "autofill/autofill_texts.h"
#include "autofill/script_cmd.h"
#include "autofill/script_handler.h"
#include "autofill/script_values.h"
#include "autofill/window_owner_check.h"
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/terminal_output.h"
#include "framework/string_table.h"
#include "model/entry.h"
#include "model/temp_files.h"

#ifdef QUILLOCK_CLI_HAVE_X11
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_keyboard.h"
#endif

namespace quillock::cli {
namespace {

// Seconds of countdown when --delay is not given; CmdRun accepts 0 up to kMaxRunDelay.
constexpr int kDefaultRunDelay = 3;
constexpr int kMaxRunDelay = 3600;

void Print(const std::string& line) {
  OutLine(line);
}

std::string Quoted(std::u16string_view text) {
  return "\"" + ToUtf8(text) + "\"";
}

// Whether a brace group names a key, a command of the key sequence, the
// picked characters or one of the entry's data objects: those are shown,
// everything else of a typed text is hidden.
bool IsShownGroup(std::u16string_view name, const std::vector<ScriptObjectRef>& objects) {
  // Names of the entry's data objects are shown whatever characters they contain.
  for (const ScriptObjectRef& object : objects) {
    if (object.name == name) return true;
  }
  // An empty group "{}" is treated as literal text and hidden.
  if (name.empty()) return false;
  // Any other group is shown only if every character is an uppercase letter, digit, '_', '+', ':'
  // or space. So "{TAB}" or "{TAB 3}" is shown, while "{abc}" is hidden unless it names a data
  // object.
  for (char16_t c : name) {
    const bool keyChar = (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
                         c == u'+' || c == u':' || c == u' ';
    if (!keyChar) return false;
  }
  return true;
}

// A text the script types or writes, with its literal parts hidden: every
// run of them becomes "***" (its length is not shown either).
SecureString Masked(std::u16string_view text, const std::vector<ScriptObjectRef>& objects) {
  SecureString out;
  bool hiding = false;
  auto hide = [&] {
    // Consecutive hidden characters share one "***", so the length of the hidden text does not
    // show.
    if (!hiding) out += u"***";
    hiding = true;
  };
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == u'{') {
      const std::size_t close = text.find(u'}', i + 1);
      // A '{' with no closing '}', or one opening a hidden group, is hidden like any other
      // character.
      if (close != std::u16string_view::npos &&
          IsShownGroup(text.substr(i + 1, close - i - 1), objects)) {
        out += text.substr(i, close - i + 1);
        // Resetting here gives the text after a shown group its own "***". For example,
        // "abc{TAB}xy" becomes "***{TAB}***".
        hiding = false;
        i = close + 1;
        continue;
      }
    }
    hide();
    ++i;
  }
  return out;
}

// The command as listed: typed and written texts hidden unless revealed.
SecureString ListedCommand(CScriptCmd command, const std::vector<ScriptObjectRef>& objects,
                           bool reveal) {
  // The command is taken by value, so masking changes only this copy and not the parsed script.
  if (!reveal) {
    switch (command.m_type) {
      // For these command types the typed text is the first argument. For kCmdEnterText it is the
      // second; other types are listed unchanged.
      case kCmdSendKeys:
      case kCmdSelectChar:
      case kCmdSubScript:
        command.m_first = Masked(command.m_first.view(), objects);
        break;
      case kCmdEnterText:
        command.m_second = Masked(command.m_second.view(), objects);
        break;
      default:
        break;
    }
  }
  return command.Write();
}

void ListSetting(const CEntry& entry, const CAutoFillData& setting, bool reveal) {
  Print("  setting " + Quoted(setting.GetName().view()));
  // Each criterion pairs its flag bit with its label and pattern. A pattern is listed only when
  // its bit is set in m_flags.
  const struct {
    uint32_t flag;
    const char* name;
    SecureString pattern;
  } criteria[] = {
      {AF_COMPUTER, "computer", setting.GetComputer()},
      {AF_TITLE, "title", setting.GetTitle()},
      {AF_CLASS, "class", setting.GetClass()},
      {AF_APPLICATION, "application", setting.GetApplication()},
      {AF_URL, "URL", setting.GetUrl()},
  };
  for (const auto& criterion : criteria) {
    if (setting.m_flags & criterion.flag) {
      Print(std::string("    ") + criterion.name + ": " + Quoted(criterion.pattern.view()));
    }
  }
  // A setting with neither the title nor the class bit set is reported as matching no window.
  if ((setting.m_flags & (AF_TITLE | AF_CLASS)) == 0) {
    Print("    (matches no window: neither title nor class is checked)");
  }
  std::string action = ToUtf8(AutoFillActionName(setting.m_action));
  if (setting.m_action == kAFStartScriptAfter) {
    action += " " + std::to_string(setting.m_delay) + " s";
  }
  Print("    action: " + action);
  for (const auto& check : setting.m_controls) {
    // A nonzero control ID is shown as the ID. Otherwise the class name and occurrence are shown,
    // with an occurrence below 2 printed as #1.
    std::string control =
        check->m_controlId != 0
            ? "ID " + std::to_string(static_cast<uint32_t>(check->m_controlId))
            : ToUtf8(check->GetClassName().view()) + " #" +
                  std::to_string(check->m_occurrence < 2 ? 1 : check->m_occurrence);
    Print("    control check: " + control + " " + Quoted(check->GetText().view()));
  }
  // A select-entry setting has no script to list.
  if (setting.m_action == kAFSelectEntry) return;
  const std::vector<ScriptObjectRef> objects = ScriptObjectsOf(entry);
  CScriptCmdArray commands;
  // The script is parsed from its display form, built with this entry's data objects.
  commands.Parse(setting.GetScriptForDisplay(objects, true).view());
  Print("    script:");
  for (const CScriptCmd& command : commands.Commands()) {
    const SecureString line = ListedCommand(command, objects, reveal);
    // Each line is converted into a self-wiping buffer and written with Out/OutLine instead of
    // Print, so no std::string copy of the script text is made.
    const SecureVector<char> utf8 = SecureUtf16ToUtf8(line.view());
    Out("      ");
    OutLine(std::string_view(utf8.data(), utf8.size()));
  }
  // A parse error is reported with its line number after the lines that did parse.
  if (!commands.ErrorText().empty()) {
    Print("    (line " + std::to_string(commands.ErrorLine()) + ": " +
          ToUtf8(commands.ErrorText()) + ")");
  }
}

int CmdList(const std::vector<std::string>& rest) {
  Arguments args(rest, {}, {"--reveal", "--no-password"});
  args.ExpectPositional(1, 2);
  auto doc = OpenDocument(args.Positional()[0], true, args.Flag("--no-password"));
  CEntry* top = FindNode(*doc, args.Positional().size() > 1 ? args.Positional()[1] : "");
  const bool reveal = args.Flag("--reveal");
  // Folders and entries without settings are skipped, so a root or folder PATH lists only the
  // entries below it.
  auto listEntry = [&](const CEntry& entry) {
    if (entry.IsFolder() || entry.GetAutoFill().empty()) return;
    Print(ToUtf8(entry.GetPath().view()));
    for (const auto& setting : entry.GetAutoFill()) ListSetting(entry, *setting, reveal);
  };
  listEntry(*top);
  // GetNextInTree(top) bounds the walk to the subtree under top.
  for (CEntry* entry = top->GetFirstChild(); entry != nullptr; entry = entry->GetNextInTree(top)) {
    listEntry(*entry);
  }
  return kExitOk;
}

// One line typed on the terminal (or the next line of standard input).
std::optional<std::string> ReadAnswer() {
  std::string line;
  for (;;) {
    const int c = std::fgetc(stdin);
    // End of input with nothing read gives nullopt, which callers treat as stop or cancel. A
    // partial last line is returned as is.
    if (c == EOF) return line.empty() ? std::nullopt : std::optional(line);
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// The script's questions asked on the terminal.
class TerminalScriptUi : public IScriptUi {
 public:
  bool ShowScriptMessage(const CWindowInfo&, std::u16string_view text, int closeAfter) override {
    std::fprintf(stderr, "Message: %s\n", ForErrors(ToUtf8(text)).c_str());
    // With a timeout the message is only printed and the script goes on after the wait, without
    // reading input.
    if (closeAfter > 0) {
      std::fprintf(stderr, "(goes on after %d s)\n", closeAfter);
      std::this_thread::sleep_for(std::chrono::seconds(closeAfter));
      return true;
    }
    std::fputs("Enter: go on, c and Enter: stop the script ", stderr);
    std::fflush(stderr);
    const std::optional<std::string> answer = ReadAnswer();
    // The script goes on for any answer other than "c". End of input stops it.
    return answer && *answer != "c";
  }
  std::optional<SecureString> SelectCharacters(const CWindowInfo&, std::u16string_view text,
                                               int count) override {
    // Only positions within the first kMaxSelectChars characters can be picked.
    const std::size_t shown = std::min<std::size_t>(text.size(), kMaxSelectChars);
    std::fprintf(stderr, "Pick %d of the characters 1 to %zu (positions, e.g. \"1 3\"): ", count,
                 shown);
    std::fflush(stderr);
    const std::optional<std::string> answer = ReadAnswer();
    if (!answer) return std::nullopt;
    SecureString picked;
    for (char c : *answer) {
      if (c < '0' || c > '9') continue;
      // Each digit is one position and '0' stands for 10, so only positions 1 to 10 can be picked.
      // Non-digits and positions past the offered characters are skipped. For example, "1 3" on
      // "secret" picks "sc".
      const std::size_t position = c == '0' ? 10 : static_cast<std::size_t>(c - '0');
      if (position <= shown) picked.push_back(text[position - 1]);
      // Picking stops once count characters are taken; a count of 0 or less sets no limit.
      if (count > 0 && static_cast<int>(picked.size()) >= count) break;
    }
    return picked;
  }
  void SelectEntry(int32_t entryId, std::u16string_view path) override {
    std::fprintf(stderr, "SelectEntry: %s (%d) - only the desktop program selects entries\n",
                 ForErrors(ToUtf8(path)).c_str(), entryId);
  }
  void ShowScriptError(std::u16string_view message) override {
    std::fprintf(stderr, "%s\n", ForErrors(ToUtf8(message)).c_str());
    failed = true;
  }
  bool WaitForProcess(IExternalProcess& process) override {
    while (!process.HasEnded()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return true;
  }
  bool Sleep(int milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return true;
  }
  bool failed = false;
};

int CmdRun(const std::vector<std::string>& rest) {
  Arguments args(rest, {"--setting", "--delay"}, {"--no-password"});
  args.ExpectPositional(2, 2);
  int delay = kDefaultRunDelay;
  if (const std::optional<std::string> value = args.Value("--delay")) {
    char* end = nullptr;
    // The whole text must be a base-10 number from 0 to kMaxRunDelay. For example, "5s" fails the
    // end check and "-1" fails the range check.
    const long parsed = std::strtol(value->c_str(), &end, 10);
    if (value->empty() || *end != '\0' || parsed < 0 || parsed > kMaxRunDelay)
      throw UsageError("--delay takes a number of seconds from 0 to 3600");
    delay = static_cast<int>(parsed);
  }
  auto doc = OpenDocument(args.Positional()[0], true, args.Flag("--no-password"));
  CEntry* entry = FindNode(*doc, args.Positional()[1]);
  if (entry->IsFolder()) throw UserError("\"" + args.Positional()[1] + "\" is a folder");
  const CAutoFillData* setting = nullptr;
  // --setting picks a setting by name; without it, the entry's first setting is used.
  if (const std::optional<std::string> name = args.Value("--setting")) {
    setting = FindAutoFillByName(entry->GetAutoFill(), FromUtf8(*name));
    if (setting == nullptr) throw UserError("no AutoFill setting \"" + *name + "\"");
  } else if (!entry->GetAutoFill().empty()) {
    setting = entry->GetAutoFill().front().get();
  } else {
    throw UserError("\"" + args.Positional()[1] + "\" has no AutoFill settings");
  }
#ifdef QUILLOCK_CLI_HAVE_X11
  std::unique_ptr<platform::X11Connection> connection;
  try {
    // A failing X connection is turned into a one-line user error.
    connection = std::make_unique<platform::X11Connection>();
  } catch (const std::exception&) {
    throw UserError("cannot reach the X server (is DISPLAY set?)");
  }
  platform::X11Desktop desktop(connection->Display());
  std::unique_ptr<platform::X11Keyboard> keyboard;
  try {
    keyboard = std::make_unique<platform::X11Keyboard>(connection->Display());
  } catch (const std::exception& e) {
    throw UserError(std::string("cannot type on this X server: ") + e.what());
  }
  // The countdown prints each remaining second; a delay of 0 skips it and acts at once.
  for (int left = delay; left > 0; --left) {
    std::fprintf(stderr, "Starting in %d s - make the target window active\n", left);
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  // The target is whatever window is active when the countdown ends.
  const WindowHandle window = desktop.ForegroundWindow();
  CWindowInfo target(desktop, window);
  if (window == platform::kNoWindow || !target.Refresh(window))
    throw UserError("no window is active");
  // Only a window of this user's processes gets the entry's values.
  if (const uint32_t refusal = OwnerRefusal(desktop, window)) {
    throw UserError("not filling \"" + ToUtf8(target.GetTitle()) +
                    "\": " + ToUtf8(LoadString(refusal)));
  }
  std::fprintf(stderr, "Filling \"%s\" with \"%s\"\n", ForErrors(ToUtf8(target.GetTitle())).c_str(),
               ForErrors(ToUtf8(setting->GetName().view())).c_str());
  TerminalScriptUi ui;
  CTemporaryFileList files;
  CScriptHandler handler(desktop, *keyboard, ui, &files);
  const SecureString script = setting->GetScript();
  // The script is run on the window captured after the countdown; what happens is read back
  // through Outcome.
  handler.Run(target, *entry, script.view());
  keyboard.reset();  // gives the keymap back before the connection goes
  // A script that failed gives exit status 1, which scripts calling this command can test.
  return handler.Outcome() == ScriptOutcome::kFailed ? kExitUserError : kExitOk;
#else
  (void)delay;
  (void)setting;
  throw UserError("this quillock-cli was built without the X11 desktop");
#endif
}

int CmdAutoFill(const Args& raw) {
  // The first word picks the subcommand, and the remaining words are parsed by it.
  if (raw.empty()) throw UsageError("autofill needs list or run");
  const std::vector<std::string> rest(raw.begin() + 1, raw.end());
  if (raw[0] == "list") return CmdList(rest);
  if (raw[0] == "run") return CmdRun(rest);
  throw UsageError("unknown autofill command '" + raw[0] + "' (list or run)");
}

// Both rows dispatch to CmdAutoFill; only their usage and help texts differ.
const CliCommand kAutoFillCommands[] = {
    {"autofill", "list FILE [PATH] [--reveal]",
     "the AutoFill settings of the entries (under PATH);\n"
     "texts the scripts type are hidden without --reveal",
     CmdAutoFill},
    {"autofill", "run FILE PATH [--setting NAME] [--delay SECONDS]",
     "run the entry's setting (the first, or NAME) on the\n"
     "window active after the count-down (default 3 s)",
     CmdAutoFill},
};

}  // namespace

std::span<const CliCommand> AutoFillCommands() {
  return kAutoFillCommands;
}

}  // namespace quillock::cli
