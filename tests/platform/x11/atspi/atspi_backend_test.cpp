// Other programs' controls through the accessibility bus: our login window in
// Qt and in GTK 3, each in a process of its own, under Xvfb with a private
// session bus (see CMakeLists.txt). What the programs receive they print on
// their standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "autofill/autofill_monitor.h"
#include "autofill/control_ident.h"
#include "autofill/controls_list.h"
#include "autofill/script_values.h"
#include "autofill/text_drop.h"
#include "autofill/window_info.h"
#include "autofill/window_match.h"
#include "autofill_test_host.h"
#include "cli_fixture.h"
#include "framework/unicode.h"
#include "model/data_object_factory.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "model/text_objects.h"
#include "platform/x11/atspi_controls.h"
#include "platform/x11/atspi_session.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_keyboard.h"
#include "storage/crypt_object.h"
#include "storage/master_key.h"
#include "test_program.h"

// Xlib's macros (None, Bool, ...) must come after GoogleTest.
#include <X11/Xlib.h>

namespace quillock {
namespace {

using platform::kNoWindow;
using platform::WindowHandle;
using platform::X11Connection;
using platform::X11Desktop;
using platform::X11Keyboard;
using test::CliResult;
using test::RunProgram;
using testing_atspi::TestProgram;
using Clock = std::chrono::steady_clock;

struct Toolkit {
  const char* name;
  // The GTK window's "PIN" (takes a text through the bus but keeps its own:
  // written by typing) and "Remember" (a combo box without a field); its
  // button has no actions (pressed by the space bar).
  bool extraFields;
  std::vector<std::string> Command(const std::string& title,
                                   const std::vector<std::string>& options = {}) const {
    std::vector<std::string> command =
        extraFields ? std::vector<std::string>{"/usr/bin/python3", QUILLOCK_LOGIN_GTK, title}
                    : std::vector<std::string>{QUILLOCK_LOGIN_QT, title};
    command.insert(command.end(), options.begin(), options.end());
    return command;
  }
};

const Toolkit kQt{"Qt", false};
const Toolkit kGtk{"GTK", true};

std::u16string U16(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

// One control as a script or a control check names it.
using Row = std::tuple<std::u16string, int, int, std::uint32_t, std::u16string>;

class AccessibilityBus : public testing::TestWithParam<Toolkit> {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run)";
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
      GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    // One connection for the whole program, as in the other X11 tests.
    static X11Connection shared;
    display = shared.Display();
    desktop = std::make_unique<X11Desktop>(display);
    keyboard = std::make_unique<X11Keyboard>(display);
    desktop->SetKeyboard(keyboard.get());
    key.SetSalt(5);
    key.Activate(CMasterKey::Make(kCipherBlowfish, u"atspi"));
  }

  // Starts the program and waits until its window shows its controls.
  WindowHandle Launch(const std::string& title, const std::vector<std::string>& options = {}) {
    program = std::make_unique<TestProgram>(GetParam().Command(title, options));
    if (!program->WaitFor("ready")) return kNoWindow;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
      for (WindowHandle window : desktop->TopLevelWindows()) {
        if (desktop->Text(window) == U16(title) && desktop->FirstChild(window) != kNoWindow)
          return window;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return kNoWindow;
  }

  WindowHandle Field(WindowHandle window, std::u16string_view reference) {
    return FindControlByReference(*desktop, window, kKindEdit, reference);
  }

  std::vector<Row> Rows(WindowHandle window) {
    std::vector<Row> rows;
    for (const WalkedControl& control : WalkControls(*desktop, window)) {
      CCtlIdent ident;
      ident.Identify(*desktop, control.window, kKindEdit | kKindButton);
      rows.emplace_back(control.className, control.occurrence, desktop->ControlId(control.window),
                        desktop->Style(control.window),
                        ident.FormatReference(true, control.occurrence).value_or(u""));
    }
    return rows;
  }

  // A walk after this one reads the window's tree again.
  static void LetTheTreeAge() {
    std::this_thread::sleep_for(platform::AtspiControls::kWalkFreshness +
                                std::chrono::milliseconds(50));
  }

  // Makes the setting find the window by its title, with one control check:
  // an "Edit" with the field's ID whose text matches the pattern.
  void Describe(CAutoFillData& setting, const std::string& title, WindowHandle field,
                std::u16string_view pattern) {
    setting.m_flags = AF_TITLE;
    setting.SetTitle(U16(title));
    setting.m_controls.clear();
    auto check = std::make_unique<CAFControl>(&key);
    check->m_controlId = desktop->ControlId(field);
    check->SetClassName(u"Edit");
    check->SetText(pattern);
    setting.m_controls.push_back(std::move(check));
  }

  Display* display = nullptr;
  std::unique_ptr<X11Desktop> desktop;
  std::unique_ptr<X11Keyboard> keyboard;
  std::unique_ptr<TestProgram> program;
  CCryptObject key;
};

INSTANTIATE_TEST_SUITE_P(Toolkits, AccessibilityBus, testing::Values(kQt, kGtk),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(AccessibilityBus, ListsTheControlsWithStableIdentifiers) {
  const std::string title = std::string(GetParam().name) + " login";
  WindowHandle window = Launch(title);
  ASSERT_NE(window, kNoWindow);
  const std::vector<Row> first = Rows(window);

  std::vector<std::u16string> references;
  ASSERT_TRUE(
      ListControlReferences(*desktop, window, kKindEdit | kKindButton, &references, nullptr));
  std::vector<std::u16string> labelled;
  for (const std::u16string& reference : references) {
    if (reference.starts_with(u"\"")) labelled.push_back(reference);
  }
  std::vector<std::u16string> expected{u"\"User name\"", u"\"Password\"", u"\"Domain\""};
  if (GetParam().extraFields) {
    expected.push_back(u"\"PIN\"");
    expected.push_back(u"\"Remember\"");
  }
  expected.push_back(u"\"Log in\"");
  // Labels come first in reading order, whatever order the toolkit keeps.
  EXPECT_EQ(labelled, expected);

  // The classes and styles of the model; the combo box's edit field is its
  // first child, as EnterText expects.
  WindowHandle user = Field(window, u"User name");
  WindowHandle password = Field(window, u"Password");
  WindowHandle domain = Field(window, u"Domain");
  WindowHandle button = FindControlByReference(*desktop, window, kKindButton, u"Log in");
  ASSERT_NE(user, kNoWindow);
  ASSERT_NE(password, kNoWindow);
  ASSERT_NE(domain, kNoWindow);
  ASSERT_NE(button, kNoWindow);
  EXPECT_EQ(desktop->ClassName(user), u"Edit");
  EXPECT_EQ(desktop->Style(user) & platform::ES_PASSWORD, 0u);
  EXPECT_EQ(desktop->Style(password) & platform::ES_PASSWORD, platform::ES_PASSWORD);
  EXPECT_EQ(desktop->ClassName(domain), u"ComboBox");
  EXPECT_EQ(desktop->ClassName(desktop->FirstChild(domain)), u"Edit");
  EXPECT_EQ(desktop->ClassName(button), u"Button");
  EXPECT_EQ(desktop->Style(button) & platform::BS_TYPEMASK, platform::BS_PUSHBUTTON);
  EXPECT_GT(desktop->ControlId(user), 0);
  EXPECT_NE(desktop->ControlId(user), desktop->ControlId(password));
  EXPECT_EQ(desktop->ExecutablePath(user), desktop->ExecutablePath(window));
  EXPECT_TRUE(desktop->IsWindow(user));
  EXPECT_TRUE(desktop->IsVisible(user));

  // The same program started again: the same controls with the same IDs.
  program.reset();
  window = Launch(title);
  ASSERT_NE(window, kNoWindow);
  EXPECT_EQ(Rows(window), first);
  // The handles of the closed window's controls stay invalid.
  EXPECT_FALSE(desktop->IsWindow(user));
  EXPECT_EQ(desktop->Text(user), u"");
  EXPECT_FALSE(desktop->SetText(user, u"x"));
}

TEST_P(AccessibilityBus, FillsTheWindowThroughItsControlsAndClicksTheButton) {
  const std::string title = std::string(GetParam().name) + " sign-in";
  const WindowHandle window = Launch(title);
  ASSERT_NE(window, kNoWindow);

  // The window as a setting finds it: by its title, with a control check
  // that asks for a password field.
  CAutoFillData setting(&key);
  Describe(setting, title, Field(window, u"Password"), u"*");
  ASSERT_EQ(FindCurrentWindow(*desktop, setting, kNoWindow, true), window);

  // What the script's EnterText and ClickButton commands do.
  const std::u16string password = u"p\u00E455 w\u20ACrd";
  ASSERT_TRUE(desktop->SetText(Field(window, u"User name"), u"alice"));
  ASSERT_TRUE(desktop->SetText(Field(window, u"Password"), password));
  ASSERT_TRUE(desktop->SetText(Field(window, u"Domain"), u"Office"));
  if (GetParam().extraFields) {
    // Deaf to the bus: focused and typed into.
    ASSERT_TRUE(desktop->SetText(Field(window, u"PIN"), u"4711"));
    // No field to write: the item of that name is selected.
    ASSERT_TRUE(desktop->SetText(Field(window, u"Remember"), u"Always"));
    EXPECT_FALSE(desktop->SetText(Field(window, u"Remember"), u"Sometimes"));
  }
  std::u16string user;
  ASSERT_TRUE(ReadControlText(*desktop, Field(window, u"User name"), user, 256));
  EXPECT_EQ(user, u"alice");
  ASSERT_TRUE(
      desktop->ClickButton(FindControlByReference(*desktop, window, kKindButton, u"Log in")));

  std::string expected =
      "clicked user=alice password=p\xC3\xA4"
      "55 w\xE2\x82\xACrd domain=Office";
  if (GetParam().extraFields) expected += " pin=4711 remember=Always";
  EXPECT_EQ(program->WaitFor("clicked").value_or("(nothing)"), expected);
}

TEST_P(AccessibilityBus, ControlCheckFollowsThePasswordField) {
  const std::string title = std::string(GetParam().name) + " check";
  const WindowHandle window = Launch(title);
  ASSERT_NE(window, kNoWindow);
  CAutoFillData setting(&key);
  Describe(setting, title, Field(window, u"Password"), u"");
  EXPECT_TRUE(ControlChecksPass(setting, *desktop, window));

  ASSERT_TRUE(program->Command("hide-password"));
  LetTheTreeAge();
  EXPECT_FALSE(ControlChecksPass(setting, *desktop, window));
  EXPECT_EQ(Field(window, u"Password"), kNoWindow);

  ASSERT_TRUE(program->Command("show-password"));
  LetTheTreeAge();
  EXPECT_TRUE(ControlChecksPass(setting, *desktop, window));
  // A check on the text fails while the text differs.
  Describe(setting, title, Field(window, u"User name"), u"bob*");
  EXPECT_FALSE(ControlChecksPass(setting, *desktop, window));
  ASSERT_TRUE(desktop->SetText(Field(window, u"User name"), u"bob@example.org"));
  EXPECT_TRUE(ControlChecksPass(setting, *desktop, window));
}

TEST_P(AccessibilityBus, RecognizeWindowListsTheControlsAndItsChecksHoldInTheNextRun) {
  const std::string title = std::string(GetParam().name) + " recognize";
  WindowHandle window = Launch(title);
  ASSERT_NE(window, kNoWindow);
  CCLItemArray rows;
  RefreshControlsList(*desktop, window, rows);
  std::vector<std::u16string> types;
  for (const auto& row : rows) {
    EXPECT_EQ(row->m_controlId, desktop->ControlId(row->m_window));
    const std::u16string shown = FormatControlsListRow(*row);
    types.push_back(shown.substr(0, shown.find(u'\t')));
  }
  const std::pair<std::u16string_view, int> expected[] = {
      {u"Edit \"User name\"", 1},
      {u"Edit \"Password\"", 1},
      {u"ComboBox", GetParam().extraFields ? 2 : 1},  // GTK's "Remember" too
      {u"Button \"Log in\"", 1}};
  for (const auto& [type, count] : expected)
    EXPECT_EQ(std::count(types.begin(), types.end(), type), count) << Utf16ToUtf8(type);

  // The user asks for the password field (the other rows stay without checks).
  for (auto& row : rows) {
    if (row->m_window == Field(window, u"Password")) row->m_checkText = std::u16string_view(u"*");
  }
  CAutoFillData setting(&key);
  setting.m_flags = AF_TITLE;
  setting.SetTitle(U16(title));
  StoreControlsList(rows, setting);
  ASSERT_EQ(setting.m_controls.size(), 1u);
  EXPECT_TRUE(ControlChecksPass(setting, *desktop, window));

  // The program started again has the same controls under the same IDs:
  // the list made from the checks finds the password field again.
  program.reset();
  window = Launch(title);
  ASSERT_NE(window, kNoWindow);
  EXPECT_TRUE(ControlChecksPass(setting, *desktop, window));
  CCLItemArray again = ControlsListFromChecks(setting.m_controls);
  RefreshControlsList(*desktop, window, again);
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again.front()->m_window, Field(window, u"Password"));
  EXPECT_EQ(again.front()->m_description, u"Password");
  EXPECT_EQ(again.size(), rows.size());
}

TEST_P(AccessibilityBus, TheFieldUnderThePointTakesADrop) {
  const std::string title = std::string(GetParam().name) + " drop";
  const WindowHandle window = Launch(title);
  ASSERT_NE(window, kNoWindow);
  const WindowHandle user = Field(window, u"User name");
  const std::optional<platform::ScreenRect> rect = desktop->WindowRect(user);
  ASSERT_TRUE(rect.has_value());
  const int x = rect->left + rect->width / 2;
  const int y = rect->top + rect->height / 2;
  EXPECT_EQ(desktop->WindowFromPoint(x, y), user);
  EXPECT_TRUE(DropTextOnControl(*desktop, x, y, u"dropped"));
  EXPECT_EQ(desktop->Text(user), u"dropped");
}

TEST_P(AccessibilityBus, CommandLineListsControlsAsScriptsNameThem) {
  const std::string title = std::string(GetParam().name) + " terminal";
  const WindowHandle window = Launch(title);
  ASSERT_NE(window, kNoWindow);
  ASSERT_TRUE(desktop->SetText(Field(window, u"User name"), u"carol"));
  ASSERT_TRUE(desktop->SetText(Field(window, u"Password"), u"hunter2"));
  const std::string userId = std::to_string(desktop->ControlId(Field(window, u"User name")));
  const std::string passwordId = std::to_string(desktop->ControlId(Field(window, u"Password")));
  testing_atspi::TemporaryFolder folder;

  const CliResult windows = RunProgram(QUILLOCK_CLI, {"windows"}, "", folder.Path());
  EXPECT_EQ(windows.status, 0) << windows.err;
  EXPECT_NE(windows.out.find("\n" + title + "\t"), std::string::npos) << windows.out;

  const CliResult controls =
      RunProgram(QUILLOCK_CLI, {"controls", "* terminal"}, "", folder.Path());
  EXPECT_EQ(controls.status, 0) << controls.err;
  EXPECT_NE(controls.out.find("\"User name\"\tEdit\t" + userId + "\t0x00000000\tyes\tcarol\n"),
            std::string::npos)
      << controls.out;
  EXPECT_NE(
      controls.out.find("\"Password\"\tEdit\t" + passwordId + "\t0x00000020\tyes\t(not shown)\n"),
      std::string::npos)
      << controls.out;
  EXPECT_NE(controls.out.find("\"Log in\"\tButton\t"), std::string::npos);
  EXPECT_EQ(controls.out.find("hunter2"), std::string::npos);
}

TEST_P(AccessibilityBus, TheMonitorFillsANewWindowThroughItsControls) {
  // An entry that knows the window: by its title and the presence of a
  // password field, with a script that writes into the fields by their
  // labels and presses the button.
  CMainDoc doc;
  doc.NewDocument(kCipherBlowfish, u"pw", false);
  CEntry* entry = doc.InsertEntry(nullptr, doc.CreateEntry(u"Intranet", false), true);
  for (const auto& [label, value] :
       {std::pair{u"User", u"alice@example.org"}, {u"Password", u"S3cr\u00E9t \"pw\" {x}"}}) {
    auto text = CreateDataObject<CSingleText>(&doc.GetKeyObject(), label);
    text->SetValue(value);
    entry->AddDataObject(std::move(text));
  }
  testing_x11::AutoFillTestHost host;
  CAutoFillMonitor monitor(*desktop, *keyboard, host);
  monitor.SetDocument(&doc);
  int64_t clock = 0;
  monitor.Scan(clock += CAutoFillMonitor::kScanIntervalMs);  // the desktop before the window

  const std::string title = std::string(GetParam().name) + " intranet";
  const WindowHandle window = Launch(title);
  ASSERT_NE(window, kNoWindow);
  auto setting = std::make_unique<CAutoFillData>(&doc.GetKeyObject());
  setting->SetName(u"Sign in");
  setting->m_flags = AF_TITLE;
  setting->SetTitle(U16(title));
  auto check = std::make_unique<CAFControl>(&doc.GetKeyObject());
  check->m_controlId = desktop->ControlId(Field(window, u"Password"));
  check->SetClassName(u"Edit");
  check->SetText(u"*");
  setting->m_controls.push_back(std::move(check));
  setting->m_action = kAFStartScript;
  setting->SetScriptFromDisplay(
      u"EnterText \"User name\" \"{User}\"\r\n"
      u"EnterText \"Password\" \"{Password}\"\r\n"
      u"ClickButton \"Log in\"\r\n",
      ScriptObjectsOf(*entry));
  entry->GetAutoFill().push_back(std::move(setting));

  for (int i = 0; i < 50 && monitor.PendingWindow() == kNoWindow; ++i) {
    monitor.Scan(clock += CAutoFillMonitor::kScanIntervalMs);
    if (monitor.PendingWindow() == kNoWindow)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(monitor.PendingWindow(), window);
  monitor.OnTimer();

  std::string expected = "clicked user=alice@example.org password=S3cr\xC3\xA9t \"pw\" {x} domain=";
  expected += GetParam().extraFields ? " pin= remember=Never" : "Home";  // as they were
  EXPECT_EQ(program->WaitFor("clicked").value_or("(nothing)"), expected);
  EXPECT_EQ(host.errors, std::vector<std::u16string>{});
  ASSERT_EQ(doc.GetAutoFillLog().size(), 1u);
  EXPECT_EQ(doc.GetAutoFillLog()[0]->m_entryId, entry->GetId());
  EXPECT_EQ(doc.GetAutoFillLog()[0]->GetSettingName().view(), u"Sign in");

  // The window stays: it is not offered again.
  LetTheTreeAge();
  monitor.Scan(clock += CAutoFillMonitor::kScanIntervalMs);
  EXPECT_EQ(monitor.PendingWindow(), kNoWindow);
}

// What one toolkit is enough for.
class GtkWindow : public AccessibilityBus {};

INSTANTIATE_TEST_SUITE_P(Toolkits, GtkWindow, testing::Values(kGtk),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(GtkWindow, BrowserAddressIsTheDocumentsElseTheAddressFields) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::u16string url;
  };
  const Case cases[] = {
      {"a document that tells its address",
       {"--browser", "https://example.org/login?next=%2F"},
       u"https://example.org/login?next=%2F"},
      {"a document that does not: the address field",
       {"--browser", "example.org/account", "--no-doc-url"},
       u"example.org/account"},
      {"no browser", {}, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WindowHandle window = Launch("Browser", c.options);
    ASSERT_NE(window, kNoWindow);
    CWindowInfo info(*desktop, window);
    ASSERT_TRUE(info.Refresh(window));
    info.FetchUrl();
    EXPECT_EQ(info.GetUrl(), c.url);
    // The form inside the page is there as in any window.
    EXPECT_NE(Field(window, u"Password"), kNoWindow);
    program.reset();
  }
}

TEST_P(GtkWindow, AProgramThatStopsAnsweringShowsNoControlsWithoutAHang) {
  const WindowHandle window = Launch("Stopped");
  ASSERT_NE(window, kNoWindow);
  const WindowHandle user = Field(window, u"User name");
  program->Stop();
  LetTheTreeAge();
  // Everything below costs one timeout for the first call, then nothing:
  // far less than a timeout for each of them.
  const auto start = Clock::now();
  std::vector<std::u16string> references{u"stale"};
  EXPECT_TRUE(ListControlReferences(*desktop, window, kKindEdit, &references, nullptr));
  EXPECT_TRUE(references.empty());
  EXPECT_FALSE(desktop->SetText(user, u"x"));
  EXPECT_EQ(desktop->Text(user), u"");
  EXPECT_EQ(FindControlByReference(*desktop, window, kKindEdit, u"User name"), kNoWindow);
  EXPECT_LT(Clock::now() - start, 2 * platform::atspi::CallTimeout() + std::chrono::seconds(1));
  // The window itself is still there.
  EXPECT_EQ(desktop->Text(window), u"Stopped");
  program->Continue();
}

TEST_P(GtkWindow, AProgramThatAnswersSlowlyHoldsTheCallerNoLongerThanTheBound) {
  const WindowHandle window = Launch("Slow");
  ASSERT_NE(window, kNoWindow);
  const WindowHandle user = Field(window, u"User name");
  ASSERT_NE(user, kNoWindow);
  CAutoFillData setting(&key);
  Describe(setting, "Slow", Field(window, u"Password"), u"*");
  // Every answer now takes a fifth of the bound, each well within the call
  // timeout: reading the window takes many times the bound.
  const auto bound = platform::atspi::OperationBound();
  ASSERT_TRUE(program->Command("stall " + std::to_string((bound / 5).count())));
  // Scheduling on a busy machine; far below one more answer's wait.
  const auto slack = std::chrono::milliseconds(150) + bound / 10;
  auto within = [&](const char* what, auto&& operation) {
    LetTheTreeAge();
    const auto start = Clock::now();
    operation();
    EXPECT_LT(Clock::now() - start, bound + slack) << what;
  };
  within("list", [&] {
    std::vector<std::u16string> references;
    EXPECT_TRUE(ListControlReferences(*desktop, window, kKindEdit, &references, nullptr));
  });
  within("find", [&] { FindControlByReference(*desktop, window, kKindButton, u"Log in"); });
  within("check", [&] { ControlChecksPass(setting, *desktop, window); });
  within("point", [&] { desktop->WindowFromPoint(30, 30); });
  within("address", [&] {
    CWindowInfo info(*desktop, window);
    ASSERT_TRUE(info.Refresh(window));
    info.FetchUrl();
  });
  // The program was slow, not gone: once it answers briskly again, every
  // control is there under its handle.
  ASSERT_TRUE(program->Command("stall 0"));
  LetTheTreeAge();
  EXPECT_EQ(Field(window, u"User name"), user);
  EXPECT_TRUE(ControlChecksPass(setting, *desktop, window));
}

}  // namespace
}  // namespace quillock
