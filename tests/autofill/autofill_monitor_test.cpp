/*
 * Tests how the auto-fill monitor finds login windows and fills them, using a simulated desktop
 * and keyboard and a fake host that records prompts, sleeps and script events. Scan(clockMs)
 * matches open windows against the document's settings and makes at most one window pending.
 * OnTimer() then acts on the pending window: it fills it, shows the entry, asks first, or queues a
 * delayed fill that a later OnTimer(time) runs when it is due. The monitor remembers windows it
 * has already handled until they stop matching or Reset() is called. SetDocument must come before
 * any scan, and a scan must come before the timer.
 */
#include "autofill/autofill_monitor.h"

#include <gtest/gtest.h>

#include "autofill_fixture.h"
#include "model/entry.h"

namespace quillock {
namespace {

using platform::SimDesktop;
using platform::SimKeyboard;
using test::FakeHost;
using test::SimLoginWindow;

// One second in FileTime ticks, used to check that a delayed fill falls due its delay in seconds
// after the timer call.
constexpr FileTime kSecond = kFileTimeTicksPerSecond;

class MonitorTest : public testing::Test {
 protected:
  // The document is attached before the entry is added, so every test starts with one entry "Mail"
  // holding a user name and a password.
  void SetUp() override {
    monitor.SetDocument(doc.get());
    mail = test::AddNode(*doc, nullptr, u"Mail");
    test::AddText(*mail, u"User", u"alice");
    test::AddText(*mail, u"Password", u"secret", true);
  }

  // One scan a second later than the last.
  bool ScanNow() {
    // Scan refuses a call that comes sooner than this interval after the last accepted scan (see
    // the 999 ms check below), so each call moves the simulated clock on by exactly the interval.
    clockMs += CAutoFillMonitor::kScanIntervalMs;
    return monitor.Scan(clockMs);
  }

  // The document owns its entries; `mail` only points into it.
  std::unique_ptr<CMainDoc> doc = test::NewDoc();
  CEntry* mail = nullptr;
  SimDesktop desktop;
  SimKeyboard keyboard{&desktop};
  FakeHost host;
  // Declared after the desktop, keyboard and host it is built from, so member order constructs
  // those first.
  CAutoFillMonitor monitor{desktop, keyboard, host};
  // Simulated milliseconds passed to Scan; it only ever grows.
  int64_t clockMs = 0;
};

// Runs the same login twice: once by entering text into named controls and clicking OK, and once
// by sending keystrokes. Both runs must leave the same fields, events and log behind.
TEST_F(MonitorTest, ALoginWindowIsFoundAndFilledBothWays) {
  const struct {
    const char16_t* mode;
    const char16_t* script;
  } modes[] = {
      {u"controls",
       u"EnterText \"User name\" \"{User}\"\r\nEnterText \"Password\" \"{Password}\"\r\n"
       u"ClickButton \"OK\"\r\n"},
      {u"keys", u"SendKeys \"{User}{TAB}{Password}{ENTER}\"\r\n"},
  };
  for (const auto& mode : modes) {
    // SCOPED_TRACE takes a narrow string, so each char16_t of the ASCII mode name is narrowed in
    // turn.
    SCOPED_TRACE(std::string(mode.mode, mode.mode + std::char_traits<char16_t>::length(mode.mode)));
    // The settings are cleared so that only this mode's setting can match.
    mail->GetAutoFill().clear();
    // The title pattern "Login*" with window class "#32770" matches the "Login - Example" dialog
    // opened below.
    test::AddSetting(*doc, *mail, u"Login", u"Login*", kAFStartScript, mode.script, u"#32770");
    ScanNow();  // nothing open yet
    EXPECT_EQ(monitor.PendingWindow(), platform::kNoWindow);

    SimLoginWindow login(desktop, u"Login - Example");
    ASSERT_TRUE(ScanNow());
    EXPECT_EQ(monitor.PendingWindow(), login.window);
    // The timer carries out the pending fill. Afterwards the host must have slept kStartPauseMs
    // first, run one after-fill step and one script from start to end, and the log must hold one
    // record.
    monitor.OnTimer();
    EXPECT_EQ(login.UserText(), u"alice");
    EXPECT_EQ(login.PasswordText(), u"secret");
    EXPECT_EQ(desktop.ClickCount(login.ok), 1);
    EXPECT_EQ(desktop.Foreground(), login.window);
    EXPECT_EQ(host.sleeps.front(), kStartPauseMs);
    EXPECT_EQ(host.afterFills, 1);
    EXPECT_EQ(host.scriptsStarted, 1);
    EXPECT_EQ(host.scriptsEnded, 1);
    ASSERT_EQ(doc->GetAutoFillLog().size(), 1u);
    EXPECT_EQ(doc->GetAutoFillLog().back()->m_entryId, mail->GetId());
    EXPECT_EQ(doc->GetAutoFillLog().back()->GetSettingName(), u"Login");
    EXPECT_FALSE(monitor.IsBusy());

    // The window stays: it is not offered again.
    ASSERT_TRUE(ScanNow());
    EXPECT_EQ(monitor.PendingWindow(), platform::kNoWindow);
    desktop.Close(login.window);
    doc->GetAutoFillLog().clear();
    // A fresh FakeHost resets every counter for the next mode.
    host = FakeHost();
  }
}

TEST_F(MonitorTest, AWindowIsOfferedAgainAfterItStoppedMatchingOrAfterReset) {
  test::AddSetting(*doc, *mail, u"Login", u"Login*", kAFSelectEntry, u"");
  SimLoginWindow login(desktop, u"Login");
  // Scans, notes whether the login window became pending, then lets the timer act on it so that
  // the monitor counts it as handled.
  auto offered = [&] {
    ScanNow();
    const bool pending = monitor.PendingWindow() == login.window;
    monitor.OnTimer();
    return pending;
  };
  EXPECT_TRUE(offered());
  // kAFSelectEntry only shows the entry in the host; nothing is typed.
  EXPECT_EQ(host.shownEntries, std::vector<std::u16string>{u"Mail"});
  EXPECT_FALSE(offered());

  // The title changes for one scan and back.
  desktop.SetText(login.window, u"Busy");
  // For one scan the title no longer matches, so the monitor forgets the window. When the title
  // comes back it is new again.
  EXPECT_FALSE(offered());
  desktop.SetText(login.window, u"Login");
  EXPECT_TRUE(offered());

  monitor.Reset();
  // Reset forgets every handled window. The three offers made at 95, 103 and 106 each showed the
  // entry once.
  EXPECT_TRUE(offered());
  EXPECT_EQ(host.shownEntries.size(), 3u);
}

TEST_F(MonitorTest, TheFourActions) {
  SimLoginWindow login(desktop, u"Login");
  const std::u16string script = u"EnterText 1001 \"{User}\"";
  struct Case {
    uint32_t action;
    std::deque<bool> confirm;
    bool filled;
    bool confirmed;
    bool shown;
    bool delayed;
  };
  // Columns: the confirm answers the host gives, whether the user field ends up "alice", whether
  // exactly one confirmation was asked, whether the entry was shown, and whether a delayed fill
  // was queued. kAFMessageThenScript appears twice, once answered yes and once no.
  const Case cases[] = {
      {kAFSelectEntry, {}, false, false, true, false},
      {kAFMessageThenScript, {true}, true, true, false, false},
      {kAFMessageThenScript, {false}, false, true, false, false},
      {kAFStartScript, {}, true, false, false, false},
      {kAFStartScriptAfter, {}, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    mail->GetAutoFill().clear();
    test::AddSetting(*doc, *mail, u"Login", u"Login", c.action, script);
    // The user field is emptied so that a fill left over from the previous case cannot count.
    desktop.SetText(login.user, u"");
    host = FakeHost();
    host.confirmAnswers = c.confirm;
    // Reset lets the same open window be offered again in each case.
    monitor.Reset();
    ScanNow();
    monitor.OnTimer();
    EXPECT_EQ(login.UserText() == u"alice", c.filled);
    EXPECT_EQ(host.confirmed.size(), c.confirmed ? 1u : 0u);
    if (c.confirmed) {
      EXPECT_TRUE(host.gotoAllowed.front());
    }
    EXPECT_EQ(host.shownEntries.size(), c.shown ? 1u : 0u);
    EXPECT_EQ(monitor.DelayedFills().size(), c.delayed ? 1u : 0u);
    // Only a fill is logged (the action "Select entry" starts none).
    EXPECT_EQ(doc->GetAutoFillLog().size(), c.filled ? 1u : 0u);
    doc->GetAutoFillLog().clear();
  }
}

TEST_F(MonitorTest, ADelayedFillRunsWhenDueAndOnlyWhileItsWindowIsThere) {
  CAutoFillData* setting = test::AddSetting(*doc, *mail, u"Later", u"Login", kAFStartScriptAfter,
                                            u"EnterText 1001 \"{User}\"");
  // A delay of 5 seconds, so `due` must lie 5 * kSecond after the time the timer saw.
  setting->m_delay = 5;
  SimLoginWindow login(desktop, u"Login");
  ScanNow();
  const FileTime before = NowFileTime();
  monitor.OnTimer(before);
  ASSERT_EQ(monitor.DelayedFills().size(), 1u);
  const FileTime due = monitor.DelayedFills().front().due;
  // These bounds hold whether `due` is taken from the time passed in or from the clock read during
  // the call.
  EXPECT_GE(due, before + 5 * kSecond);
  EXPECT_LE(due, NowFileTime() + 5 * kSecond);

  // One tick early nothing runs.
  monitor.OnTimer(due - 1);
  EXPECT_EQ(login.UserText(), u"");
  // While a dialog of the program is open nothing starts.
  host.mainWindowFree = false;
  monitor.OnTimer(due);
  EXPECT_EQ(monitor.DelayedFills().size(), 1u);
  host.mainWindowFree = true;
  monitor.OnTimer(due);
  EXPECT_EQ(login.UserText(), u"alice");
  EXPECT_TRUE(monitor.DelayedFills().empty());
  EXPECT_TRUE(host.confirmed.empty());

  // Closed in the meantime: nothing happens and the fill is dropped.
  monitor.Reset();
  SimLoginWindow second(desktop, u"Login");
  desktop.Close(login.window);
  ScanNow();
  // Passing the old `before` again makes the new fill due at once relative to `front().due`, read
  // below.
  monitor.OnTimer(before);
  ASSERT_EQ(monitor.DelayedFills().size(), 1u);
  desktop.Close(second.window);
  doc->GetAutoFillLog().clear();
  monitor.OnTimer(monitor.DelayedFills().front().due);
  EXPECT_TRUE(monitor.DelayedFills().empty());
  EXPECT_TRUE(doc->GetAutoFillLog().empty());

  // Locked when due: dropped all the same.
  monitor.Reset();
  SimLoginWindow third(desktop, u"Login");
  ScanNow();
  monitor.OnTimer(before);
  host.locked = true;
  monitor.OnTimer(monitor.DelayedFills().front().due);
  EXPECT_TRUE(monitor.DelayedFills().empty());
  EXPECT_EQ(third.UserText(), u"");
}

TEST_F(MonitorTest, SeveralMatchingEntriesAreOfferedForAChoice) {
  CEntry* bank = test::AddNode(*doc, nullptr, u"Bank");
  test::AddText(*bank, u"User", u"bob");
  test::AddSetting(*doc, *mail, u"Mail login", u"Login*", kAFStartScript,
                   u"EnterText 1001 \"{User}\"");
  test::AddSetting(*doc, *bank, u"Bank one", u"Login*", kAFStartScript,
                   u"EnterText 1001 \"{User}\"");
  test::AddSetting(*doc, *bank, u"Bank two", u"Login - *", kAFMessageThenScript,
                   u"EnterText 1001 \"{User}-2\"");
  SimLoginWindow login(desktop, u"Login - Example");

  // Cancel fills nothing, and the window is not offered again while it matches.
  host.choices = {std::nullopt};
  ScanNow();
  monitor.OnTimer();
  ASSERT_EQ(host.offered.size(), 1u);
  // The choices list "entry | setting" in the order the settings were added, and includes the
  // kAFMessageThenScript setting too.
  EXPECT_EQ(host.offered[0], (std::vector<std::u16string>{u"Mail | Mail login", u"Bank | Bank one",
                                                          u"Bank | Bank two"}));
  EXPECT_EQ(login.UserText(), u"");
  ScanNow();
  monitor.OnTimer();
  // A cancelled window still counts as handled, so no second prompt comes while it matches.
  EXPECT_EQ(host.offered.size(), 1u);

  // A choice made is not asked to be confirmed again.
  monitor.Reset();
  // Index 2 picks "Bank two". Its script types "{User}-2", which gives "bob-2", and although its
  // action asks first, the choice stands in for that confirmation.
  host.choices = {2};
  ScanNow();
  monitor.OnTimer();
  EXPECT_EQ(login.UserText(), u"bob-2");
  EXPECT_TRUE(host.confirmed.empty());
}

TEST_F(MonitorTest, NothingIsScannedOrStartedWhenItMustNotBe) {
  test::AddSetting(*doc, *mail, u"Login", u"Login", kAFStartScript, u"EnterText 1001 \"{User}\"");
  SimLoginWindow login(desktop, u"Login");

  // Scanning is refused while the host is disabled, while the host is locked, and while a
  // CAutoFillSuspension is alive in scope.
  host.enabled = false;
  EXPECT_FALSE(ScanNow());
  host.enabled = true;
  host.locked = true;
  EXPECT_FALSE(ScanNow());
  host.locked = false;
  {
    CAutoFillSuspension dragging;
    EXPECT_FALSE(ScanNow());
  }
  // Less than a second after the last scan.
  ASSERT_TRUE(ScanNow());
  EXPECT_FALSE(monitor.Scan(clockMs + 999));

  // Pending, but the program is locked when the timer comes: it waits.
  host.locked = true;
  monitor.OnTimer();
  EXPECT_EQ(monitor.PendingWindow(), login.window);
  host.locked = false;
  monitor.OnTimer();
  EXPECT_EQ(login.UserText(), u"alice");

  // Without a document nothing happens at all.
  monitor.SetDocument(nullptr);
  EXPECT_FALSE(ScanNow());
}

TEST_F(MonitorTest, AnEntryDeletedBeforeItsFillStartsIsLeftOut) {
  test::AddSetting(*doc, *mail, u"Login", u"Login", kAFStartScript, u"EnterText 1001 \"{User}\"");
  SimLoginWindow login(desktop, u"Login");
  ScanNow();
  ASSERT_EQ(monitor.PendingWindow(), login.window);
  // The entry is deleted between the scan and the timer, so its fill is dropped and nothing is
  // logged.
  doc->DeleteEntry(mail);
  monitor.OnTimer();
  EXPECT_EQ(login.UserText(), u"");
  EXPECT_TRUE(doc->GetAutoFillLog().empty());
}

TEST_F(MonitorTest, ATestRunWithActionOneAsksWithoutGotoEntry) {
  CAutoFillData* setting = test::AddSetting(*doc, *mail, u"Login", u"Login", kAFMessageThenScript,
                                            u"EnterText 1001 \"{User}\"");
  SimLoginWindow login(desktop, u"Login");
  CWindowInfo target(desktop, login.window);
  target.Refresh(login.window);
  // Start() with kStartTest runs a fill directly against a refreshed CWindowInfo. It still asks
  // first, but without allowing a jump to the entry.
  EXPECT_EQ(monitor.Start(*setting, target, *mail, kStartTest), FillResult::kCompleted);
  EXPECT_EQ(host.gotoAllowed, std::vector<bool>{false});
  EXPECT_EQ(login.UserText(), u"alice");
  // The log keeps the last 51 fills.
  for (int i = 0; i < 60; ++i) doc->AddAutoFillLog(*setting, *mail);
  EXPECT_EQ(doc->GetAutoFillLog().size(), 51u);
}

TEST_F(MonitorTest, WindowsOfOtherUsersOrUnknownOwnersAreLoggedNeverFilled) {
  struct Case {
    platform::OwnerTrust trust;
    std::u16string reason;
  };
  const Case cases[] = {
      {platform::OwnerTrust::kOtherUser, u"window belongs to another user"},
      {platform::OwnerTrust::kUnknown, u"owner unknown"},
  };
  // Two settings with different actions match the same window, and neither may start.
  test::AddSetting(*doc, *mail, u"Keys", u"Login*", kAFStartScript,
                   u"SendKeys \"{User}{TAB}{Password}{ENTER}\"");
  test::AddSetting(*doc, *mail, u"Fields", u"Login*", kAFMessageThenScript,
                   u"EnterText 1001 \"{User}\"");
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.trust));
    doc->GetAutoFillLog().clear();
    host = FakeHost();
    // Events from an earlier case are cleared so that any keystroke sent now would show.
    keyboard.ClearEvents();
    SimLoginWindow login(desktop, u"Login - Example");
    desktop.SetOwnerTrust(login.window, c.trust);
    desktop.BringToFront(login.window);

    ASSERT_TRUE(ScanNow());
    // A window with an untrusted owner never becomes pending, but it is logged once per matching
    // setting, in setting order, with the reason as the record's second text.
    EXPECT_EQ(monitor.PendingWindow(), platform::kNoWindow);
    monitor.OnTimer();
    EXPECT_TRUE(host.offered.empty());
    EXPECT_TRUE(host.confirmed.empty());
    EXPECT_EQ(host.scriptsStarted, 0);
    EXPECT_TRUE(keyboard.Events().empty());
    EXPECT_EQ(login.UserText(), u"");
    // One record per matching setting, with the reason.
    ASSERT_EQ(doc->GetAutoFillLog().size(), 2u);
    for (const auto& record : doc->GetAutoFillLog()) {
      EXPECT_EQ(record->m_entryId, mail->GetId());
      EXPECT_EQ(record->GetSecondText().view(), c.reason);
    }
    EXPECT_EQ(doc->GetAutoFillLog()[0]->GetSettingName(), u"Keys");
    EXPECT_EQ(doc->GetAutoFillLog()[1]->GetSettingName(), u"Fields");
    // The window stays: it is not logged again with every scan.
    ScanNow();
    EXPECT_EQ(doc->GetAutoFillLog().size(), 2u);

    // Started by hand (a test from the AutoFill page), it is refused the
    // same way, and the user is told why.
    CWindowInfo target(desktop, login.window);
    target.Refresh(login.window);
    // A direct start is refused the same way. It returns kRefused, shows one error built from the
    // reason, and appends a record with that reason.
    EXPECT_EQ(monitor.Start(*mail->GetAutoFill()[1], target, *mail, kStartTest),
              FillResult::kRefused);
    EXPECT_EQ(host.errors, std::vector<std::u16string>{u"Quillock does not fill this window: " +
                                                       c.reason + u"."});
    EXPECT_TRUE(host.confirmed.empty());
    EXPECT_EQ(doc->GetAutoFillLog().back()->GetSecondText().view(), c.reason);
    EXPECT_EQ(login.UserText(), u"");
    desktop.Close(login.window);
  }
}

TEST_F(MonitorTest, ADelayedFillIsRefusedWhenItsWindowNowBelongsToAnotherUser) {
  // (X hands a closed window's id out again, to any program.)
  CAutoFillData* setting = test::AddSetting(*doc, *mail, u"Later", u"Login", kAFStartScriptAfter,
                                            u"EnterText 1001 \"{User}\"");
  SimLoginWindow login(desktop, u"Login");
  ScanNow();
  monitor.OnTimer();
  ASSERT_EQ(monitor.DelayedFills().size(), 1u);
  // The owner trust changes between queueing and the due time, so it is checked again when the
  // fill is due; the fill is dropped and logged with the reason.
  desktop.SetOwnerTrust(login.window, platform::OwnerTrust::kOtherUser);
  monitor.OnTimer(monitor.DelayedFills().front().due);
  EXPECT_TRUE(monitor.DelayedFills().empty());
  EXPECT_EQ(login.UserText(), u"");
  ASSERT_EQ(doc->GetAutoFillLog().size(), 1u);
  EXPECT_EQ(doc->GetAutoFillLog().back()->GetSettingName().view(), setting->GetName().view());
  EXPECT_EQ(doc->GetAutoFillLog().back()->GetSecondText(), u"window belongs to another user");
}

// A desktop on which a window's program can stop answering: its controls are
// then not there, and the operation that asked for them was cut short.
class SilentProgramDesktop : public SimDesktop {
 public:
  // For the silent window it reports no children and marks the current operation as cut short, so
  // the monitor cannot read its controls.
  platform::WindowHandle FirstChild(platform::WindowHandle window) override {
    if (window != silent) return SimDesktop::FirstChild(window);
    m_cutShort = true;
    return platform::kNoWindow;
  }
  // Each operation starts with a clear flag. The enclosing operation's flag is pushed so that
  // operations can nest.
  void BeginOperation() override {
    m_outer.push_back(m_cutShort);
    m_cutShort = false;
  }
  // A cut short inside a nested operation also marks the enclosing one.
  void EndOperation() override {
    m_cutShort = m_outer.back() || m_cutShort;
    m_outer.pop_back();
  }
  // True when a silent window was reached since the current operation began.
  bool OperationCutShort() override { return m_cutShort; }
  platform::WindowHandle silent = platform::kNoWindow;

 private:
  bool m_cutShort = false;
  // Flags of the enclosing operations, innermost last.
  std::vector<bool> m_outer;
};

TEST(MonitorAndSilentPrograms, AWindowWhoseControlsCannotBeReadKeepsItsState) {
  std::unique_ptr<CMainDoc> doc = test::NewDoc();
  CEntry* mail = test::AddNode(*doc, nullptr, u"Mail");
  test::AddText(*mail, u"User", u"alice");
  SilentProgramDesktop desktop;
  SimKeyboard keyboard{&desktop};
  FakeHost host;
  CAutoFillMonitor monitor{desktop, keyboard, host};
  monitor.SetDocument(doc.get());
  CAutoFillData* setting = test::AddSetting(*doc, *mail, u"Login", u"Login*", kAFStartScript,
                                            u"EnterText \"User name\" \"{User}\"\r\n");
  // The window is the one with a user name field.
  auto check = std::make_unique<CAFControl>(&doc->GetKeyObject());
  check->SetClassName(u"Edit");
  check->SetText(u"*");
  setting->m_controls.push_back(std::move(check));
  int64_t clockMs = 0;
  auto offered = [&](platform::WindowHandle window) {
    // Advances the clock and scans in one expression, as ScanNow does in the fixture.
    monitor.Scan(clockMs += CAutoFillMonitor::kScanIntervalMs);
    const bool pending = monitor.PendingWindow() == window;
    monitor.OnTimer();
    return pending;
  };

  SimLoginWindow first(desktop, u"Login - first");
  ASSERT_TRUE(offered(first.window));
  EXPECT_EQ(first.UserText(), u"alice");
  // Filled, then silent for a while: not given up, so not offered again.
  desktop.silent = first.window;
  // The window was already filled and now cannot be read. Its handled state is kept, so it is not
  // offered again once it answers.
  EXPECT_FALSE(offered(first.window));
  desktop.silent = platform::kNoWindow;
  EXPECT_FALSE(offered(first.window));

  // A new window of a silent program waits until it answers.
  SimLoginWindow second(desktop, u"Login - second");
  desktop.silent = second.window;
  // A new window that cannot be read is neither offered nor marked handled, so it is offered once
  // its program answers.
  EXPECT_FALSE(offered(second.window));
  desktop.silent = platform::kNoWindow;
  EXPECT_TRUE(offered(second.window));
  // One record for each of the two fills.
  EXPECT_EQ(doc->GetAutoFillLog().size(), 2u);
}

}  // namespace
}  // namespace quillock
