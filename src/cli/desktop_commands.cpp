// quillock-cli: the windows of other programs and their controls, as AutoFill
// sees them on the X11 desktop, so that EnterText and ClickButton commands
// and control checks can be written from a terminal.
#include <cstdio>
#include <map>
#include <string>

#include "autofill/control_ident.h"
#include "autofill/wildcard.h"
#include "autofill/window_info.h"
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/terminal_output.h"
#include "platform/desktop_operation.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop.h"

namespace quillock::cli {
namespace {

using platform::X11Connection;
using platform::X11Desktop;

constexpr std::size_t kTextColumnLimit = 80;

void Print(const std::string& line) {
  OutLine(line);
}

// A text for one tab-separated column: tabs, line ends and other control
// characters escaped, long texts cut.
std::string Column(std::u16string_view text) {
  std::u16string out;
  for (char16_t c : text.substr(0, kTextColumnLimit)) {
    if (c == u'\t') {
      out += u"\\t";
    } else if (c == u'\n') {
      out += u"\\n";
    } else if (c == u'\\') {
      out += u"\\\\";
    } else if (c < 0x20) {
      out += u' ';
    } else {
      out += c;
    }
  }
  if (text.size() > kTextColumnLimit) out += u"...";
  return ToUtf8(out);
}

std::string Hex(std::uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", value);
  return buffer;
}

std::string WindowLine(CWindowInfo& window) {
  window.FetchApplication();
  window.FetchUrl();
  return Column(window.GetTitle()) + "\t" + Column(window.GetClassName()) + "\t" +
         ToUtf8(window.GetApplication()) + "\t" + Column(window.GetUrl());
}

int CmdWindows(const Args& raw) {
  Arguments args(raw, {}, {});
  args.ExpectPositional(0, 0);
  X11Connection connection;
  X11Desktop desktop(connection.Display());
  CWindowInfoArray windows(desktop);
  windows.RefreshWindowList();
  Print("title\tclass\tapplication\turl");
  for (std::size_t i = 0; i < windows.size(); ++i) Print(WindowLine(windows[i]));
  if (!desktop.ControlsAvailable()) {
    std::fprintf(stderr,
                 "quillock-cli windows: the accessibility bus cannot be reached, so browser "
                 "addresses are not known\n");
  }
  return kExitOk;
}

// The controls below `parent`, depth first as AutoFill walks them; hidden
// controls are shown but not counted, and what is inside them not at all.
void PrintControls(X11Desktop& desktop, WindowHandle parent, int depth,
                   std::map<std::u16string, int>& counts) {
  for (WindowHandle control = desktop.FirstChild(parent); control != platform::kNoWindow;
       control = desktop.NextSibling(control)) {
    const std::u16string className = desktop.ClassName(control);
    const bool visible = desktop.IsVisible(control);
    const std::uint32_t style = desktop.Style(control);
    std::string reference = "-";
    if (visible) {
      const int occurrence = ++counts[className];
      CCtlIdent ident;
      ident.Identify(desktop, control, kKindEdit | kKindButton);
      reference = ToUtf8(ident.FormatReference(true, occurrence)
                             .value_or(FormatClassOccurrence(className, occurrence)));
    }
    // A password is never read, let alone printed.
    const bool password = EqualsNoCase(className, u"Edit") && (style & platform::ES_PASSWORD) != 0;
    const std::string text = password ? "(not shown)" : Column(desktop.Text(control));
    Print(std::string(2 * static_cast<std::size_t>(depth), ' ') + reference + "\t" +
          ToUtf8(className) + "\t" + std::to_string(desktop.ControlId(control)) + "\t" +
          Hex(style) + "\t" + (visible ? "yes" : "no") + "\t" + text);
    if (visible) PrintControls(desktop, control, depth + 1, counts);
  }
}

int CmdControls(const Args& raw) {
  Arguments args(raw, {}, {});
  args.ExpectPositional(1, 1);
  const std::u16string pattern = FromUtf8(args.Positional()[0]);
  X11Connection connection;
  X11Desktop desktop(connection.Display());
  CWindowInfoArray windows(desktop);
  windows.RefreshWindowList();
  CWindowInfo* target = nullptr;
  for (std::size_t i = 0; i < windows.size() && target == nullptr; ++i) {
    // As an AutoFill setting's title criterion compares: with case.
    if (WildcardMatch(pattern, windows[i].GetTitle(), true)) target = &windows[i];
  }
  if (target == nullptr)
    throw UserError("no window's title matches \"" + args.Positional()[0] + "\"");
  if (!desktop.ControlsAvailable()) {
    throw UserError(
        "the accessibility bus cannot be reached, so no program's controls can be seen (is "
        "at-spi2-core installed and the desktop session running?)");
  }
  Print("title\tclass\tapplication\turl");
  Print(WindowLine(*target));
  Print("");
  Print("reference\tclass\tid\tstyle\tvisible\ttext");
  // A large window of a slow program is read over several operations of the
  // desktop; the walk below then finds its reading done.
  platform::LookUntilDone(
      desktop,
      [&] {
        desktop.FirstChild(target->GetWindow());
        return false;
      },
      [] { return true; }, std::chrono::seconds(20));
  std::map<std::u16string, int> counts;
  PrintControls(desktop, target->GetWindow(), 0, counts);
  if (counts.empty()) {
    std::fprintf(stderr,
                 "quillock-cli controls: the program shows no controls on the accessibility bus "
                 "(Qt programs publish them with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 or with the "
                 "desktop's accessibility switched on, Chromium with "
                 "--force-renderer-accessibility)\n");
  }
  return kExitOk;
}

const CliCommand kDesktopCommands[] = {
    {"windows", "",
     "the visible windows of other programs on the X display, tab-separated:\ntitle, class, "
     "application, browser address",
     CmdWindows},
    {"controls", "TITLE-PATTERN",
     "the controls of the first window whose title matches (* and ?, with case),\nas AutoFill "
     "scripts name them: reference, class, ID, style, visibility, text\n(password fields "
     "masked); read from the accessibility bus",
     CmdControls},
};

}  // namespace

std::span<const CliCommand> DesktopCommands() {
  return kDesktopCommands;
}

}  // namespace quillock::cli
