// AutoFill on a real X server (Xvfb, started by xvfb-run): a test window of
// ours, in a process of its own, appears; the monitor finds it and its script
// types the entry's values into it through XTest - exactly, and with no
// modifier left pressed. quillock-cli's "autofill run" does the same for the
// active window. Controls of other programs are not there without the
// accessibility bus: EnterText fails with its message. Windows of another
// user's process, or with no process behind them, are neither filled by the
// monitor nor by quillock-cli, which say why.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include "autofill/autofill_monitor.h"
#include "autofill/script_handler.h"
#include "autofill/script_values.h"
#include "autofill_test_host.h"
#include "model/data_object_factory.h"
#include "model/entry.h"
#include "model/main_doc.h"
#include "model/text_objects.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x11_keyboard.h"

// Xlib's macros (None, Bool, ...) must come after GoogleTest.
#include <X11/XKBlib.h>

#include "x11_test_window.h"

namespace quillock {
namespace {

using platform::X11Connection;
using platform::X11Desktop;
using platform::X11Keyboard;
using testing_x11::X11TestWindow;

// Each test gets a new document, with password "pw", holding one entry "Test login" with a User
// and a Password text. Tests then add AutoFill settings to that entry.
class AutoFillX11 : public testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server (run under xvfb-run)";
    // The X connection is opened once, on the first SetUp, and shared by every test in the
    // process. Desktop and keyboard are rebuilt per test on the same Display.
    static X11Connection shared;
    display = shared.Display();
    desktop = std::make_unique<X11Desktop>(display);
    keyboard = std::make_unique<X11Keyboard>(display);
    doc = std::make_unique<CMainDoc>();
    doc->NewDocument(kCipherBlowfish, u"pw", false);
    entry = doc->InsertEntry(nullptr, doc->CreateEntry(u"Test login", false), true);
    for (const auto& [label, value] :
         {std::pair{u"User", u"Alice_01@example.org"}, {u"Password", u"P{a}ss \u00E9+\"x\"!"}}) {
      auto text = CreateDataObject<CSingleText>(&doc->GetKeyObject(), label);
      text->SetValue(value);
      entry->AddDataObject(std::move(text));
    }
  }

  void TearDown() override {
    // Puts back the keymap the keyboard may have changed while typing, so the next test starts
    // from the same map.
    if (keyboard) keyboard->RestoreKeymap();
  }

  // The setting matches by title pattern and by the test windows' class, and starts a script. The
  // script is converted from display form using the entry's objects. The returned reference points
  // into the entry's list, which owns the setting.
  CAutoFillData& AddSetting(std::u16string_view title, std::u16string_view script) {
    auto setting = std::make_unique<CAutoFillData>(&doc->GetKeyObject());
    setting->SetName(u"Login");
    setting->m_flags = AF_TITLE | AF_CLASS;
    setting->SetTitle(title);
    setting->SetClass(u"QuillockTestWindow");
    setting->m_action = kAFStartScript;
    setting->SetScriptFromDisplay(script, ScriptObjectsOf(*entry));
    entry->GetAutoFill().push_back(std::move(setting));
    return *entry->GetAutoFill().back();
  }

  // Looks at the three modifier keys and also at XKB's base and latched modifiers. Locked
  // modifiers are not counted.
  bool AnyModifierDown() {
    for (platform::VirtualKey key : {platform::VK_SHIFT, platform::VK_CONTROL, platform::VK_MENU}) {
      if (keyboard->IsKeyDown(key)) return true;
    }
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    return (state.base_mods | state.latched_mods) != 0;
  }

  Display* display = nullptr;
  std::unique_ptr<X11Desktop> desktop;
  std::unique_ptr<X11Keyboard> keyboard;
  std::unique_ptr<CMainDoc> doc;
  CEntry* entry = nullptr;
  testing_x11::AutoFillTestHost host;
};

TEST_F(AutoFillX11, TheMonitorFillsANewWindowBySendKeys) {
  AddSetting(u"Quillock AutoFill login*",
             u"SendKeys \"{User}{TAB}{Password}{ENTER}\"\r\nEnterText \"User name\" \"x\"\r\n");
  CAutoFillMonitor monitor(*desktop, *keyboard, host);
  monitor.SetDocument(doc.get());
  int64_t clock = 0;
  // The first scan records the desktop before the window exists, so the window counts as new
  // later. Each Scan advances the clock by one interval so every call is due.
  monitor.Scan(clock += CAutoFillMonitor::kScanIntervalMs);  // the desktop before the window
  ASSERT_EQ(monitor.PendingWindow(), platform::kNoWindow);

  X11TestWindow target("Quillock AutoFill login - test");
  // The window may need a moment to be listed.
  for (int i = 0; i < 50 && monitor.PendingWindow() == platform::kNoWindow; ++i) {
    monitor.Scan(clock += CAutoFillMonitor::kScanIntervalMs);
    if (monitor.PendingWindow() == platform::kNoWindow)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(monitor.PendingWindow(), static_cast<platform::WindowHandle>(target.window()));
  // OnTimer runs the script on the pending window.
  monitor.OnTimer();

  // Typed bytes expected: the user, TAB as a tab, the password with the accented letter as UTF-8,
  // then ENTER as a newline.
  const std::string expected = "Alice_01@example.org\tP{a}ss \xC3\xA9+\"x\"!\n";
  EXPECT_EQ(target.WaitForTyped(display, expected.size()), expected);
  EXPECT_FALSE(AnyModifierDown());
  // X11 windows have no controls here: EnterText stops with its message.
  EXPECT_EQ(host.errors, std::vector<std::u16string>{
                             u"Error with command EnterText:\nCannot find control User name."});
  // A single log record names the filled entry.
  ASSERT_EQ(doc->GetAutoFillLog().size(), 1u);
  EXPECT_EQ(doc->GetAutoFillLog()[0]->m_entryId, entry->GetId());

  // Offered once only.
  monitor.Scan(clock += CAutoFillMonitor::kScanIntervalMs);
  EXPECT_EQ(monitor.PendingWindow(), platform::kNoWindow);
}

TEST_F(AutoFillX11, CliRunsASettingOnTheActiveWindow) {
  AddSetting(u"Quillock cli target", u"SendKeys \"{User}{ENTER}\"");
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("quillock-x11-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "t.kvault";
  ASSERT_TRUE(doc->SaveAs(file));
  // The store password "pw" from SetUp is fed on standard input, and stderr is captured in a file
  // for the failure message.
  doc.reset();  // the file is free for the tool

  X11TestWindow target("Quillock cli target");
  ASSERT_TRUE(desktop->BringToFront(target.window()));
  // XSync makes sure the focus request reaches the server before the tool looks for the active
  // window.
  XSync(display, False);
  std::ofstream(dir / "in") << "pw\n";
  const std::string command = std::string("'") + QUILLOCK_CLI + "' autofill run '" + file.string() +
                              "' 'Test login' --delay 0 < '" + (dir / "in").string() + "' 2> '" +
                              (dir / "err").string() + "'";
  const int status = std::system(command.c_str());
  std::ifstream err(dir / "err");
  std::string errText((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  // WEXITSTATUS extracts the tool's exit code from the status returned by system.
  EXPECT_EQ(WEXITSTATUS(status), 0) << errText;
  const std::string expected = "Alice_01@example.org\n";
  EXPECT_EQ(target.WaitForTyped(display, expected.size()), expected);
  EXPECT_FALSE(AnyModifierDown());
  std::filesystem::remove_all(dir);
}

// The X keyboard, after whose n-th key (other than a modifier) another window
// takes the focus.
class FocusThiefKeyboard : public X11Keyboard {
 public:
  // m_left counts down only on key releases of non-modifier keys. The modifier checks
  // short-circuit before the decrement, so modifiers do not count. Once the count passes zero it
  // goes negative and never triggers again.
  FocusThiefKeyboard(Display* display, X11Desktop& desktop, Window thief, int keysBeforeTheft)
      : X11Keyboard(display), m_desktop(desktop), m_thief(thief), m_left(keysBeforeTheft) {}
  void KeyUp(platform::VirtualKey key) override {
    X11Keyboard::KeyUp(key);
    if (key != platform::VK_SHIFT && key != platform::VK_CONTROL && key != platform::VK_MENU &&
        --m_left == 0)
      m_desktop.BringToFront(m_thief);
  }

 private:
  X11Desktop& m_desktop;
  Window m_thief;
  int m_left;
};

// With a count of 3, the thief takes focus right after "Ali" is typed. The handler must stop,
// report why, and send nothing to the thief within 300 ms.
TEST_F(AutoFillX11, TypingStopsWhenAnotherWindowTakesTheFocus) {
  X11TestWindow target("Quillock typing target");
  X11TestWindow thief("Quillock focus thief");
  ASSERT_TRUE(desktop->BringToFront(target.window()));
  XSync(display, False);
  CWindowInfo info(*desktop, target.window());
  ASSERT_TRUE(info.Refresh(target.window()));
  CAutoFillData& setting = AddSetting(u"Quillock typing target", u"SendKeys \"{User}{ENTER}\"");
  FocusThiefKeyboard keys(display, *desktop, thief.window(), 3);
  CScriptHandler handler(*desktop, keys, host, nullptr);
  EXPECT_FALSE(handler.Run(info, *entry, setting.GetScript().view()));
  EXPECT_EQ(host.errors,
            std::vector<std::u16string>{u"Typing stopped: another window became active."});
  EXPECT_EQ(target.WaitForTyped(display, 3), "Ali");
  EXPECT_EQ(thief.WaitForTyped(display, 1, std::chrono::milliseconds(300)), "");
  // The fixture's TearDown restores only its own keyboard, so this one restores its keymap itself.
  keys.RestoreKeymap();
}

// The orphan case uses the retained option and must be refused with "owner unknown". The foreign
// case runs only as root. It admits user nobody to the X server and makes a window of that user
// that claims this test's own process ID. The expected reason shows the window is still refused as
// another user's.
TEST_F(AutoFillX11, WindowsOfOtherUsersOrUnknownOwnersAreRefusedWithTheReason) {
  AddSetting(u"Quillock refused*", u"SendKeys \"{User}{ENTER}\"");
  struct Case {
    const char* title;
    testing_x11::TestWindowOptions options;
    std::u16string reason;
  };
  std::vector<Case> cases;
  testing_x11::TestWindowOptions orphan;
  orphan.retained = true;
  cases.push_back({"Quillock refused orphan", orphan, u"owner unknown"});
  if (geteuid() == 0) {
    testing_x11::AllowLocalUser(display, "nobody");
    testing_x11::TestWindowOptions foreign;
    foreign.user = "nobody";
    foreign.claimedPid = getpid();
    cases.push_back({"Quillock refused foreign", foreign, u"window belongs to another user"});
  }
  std::vector<std::unique_ptr<X11TestWindow>> windows;
  for (const Case& c : cases)
    windows.push_back(std::make_unique<X11TestWindow>(c.title, c.options));

  CAutoFillMonitor monitor(*desktop, *keyboard, host);
  monitor.SetDocument(doc.get());
  int64_t clock = 0;
  // Scans continue until there is one log record per case; no scan may ever leave a window
  // pending.
  for (int i = 0; i < 50 && doc->GetAutoFillLog().size() < cases.size(); ++i) {
    monitor.Scan(clock += CAutoFillMonitor::kScanIntervalMs);
    EXPECT_EQ(monitor.PendingWindow(), platform::kNoWindow);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(doc->GetAutoFillLog().size(), cases.size());
  // Log records follow case order, and each carries the refusal reason as its second text.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(doc->GetAutoFillLog()[i]->GetSecondText().view(), cases[i].reason);
  }

  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("quillock-x11-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "t.kvault";
  ASSERT_TRUE(doc->SaveAs(file));
  doc.reset();
  std::ofstream(dir / "in") << "pw\n";
  // For each window brought to the front, the tool must exit 1 and print "not filling", the title
  // and the reason. The reason is narrowed char by char, which holds for these ASCII texts.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].title);
    ASSERT_TRUE(desktop->BringToFront(windows[i]->window()));
    XSync(display, False);
    const std::string command = std::string("'") + QUILLOCK_CLI + "' autofill run '" +
                                file.string() + "' 'Test login' --delay 0 < '" +
                                (dir / "in").string() + "' 2> '" + (dir / "err").string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream err(dir / "err");
    std::string errText((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_EQ(WEXITSTATUS(status), 1) << errText;
    EXPECT_NE(errText.find("not filling \"" + std::string(cases[i].title) +
                           "\": " + std::string(cases[i].reason.begin(), cases[i].reason.end())),
              std::string::npos)
        << errText;
  }
  // Nothing reached the other user's program.
  if (windows.size() > 1) {
    // The second window exists only in the root case; it is the other user's window.
    EXPECT_EQ(windows[1]->WaitForTyped(display, 1, std::chrono::milliseconds(300)), "");
  }
  // Retained windows are killed explicitly here.
  for (auto& window : windows) window->KillRetained(display);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quillock
