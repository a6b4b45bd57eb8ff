/*
 * Tests whether a stored AutoFill setting matches a window, and how the current window is chosen.
 * A fixture builds a login dialog on a counting desktop and keys a crypt object with a master key,
 * which every setting and control check takes for its texts. MatchesWindow tests only the criteria
 * switched on in the flags. Title, class, computer and URL compare case-sensitively, and the
 * application compares by file name or path without case or slash direction. Control checks must
 * all pass unless skipped. FindCurrentWindow prefers the previous window while it still qualifies.
 */
#include "autofill/window_match.h"

#include <gtest/gtest.h>

#include "counting_desktop.h"
#include "platform/sim/sim_desktop.h"
#include "storage/crypt_object.h"
#include "storage/master_key.h"

namespace quillock {
namespace {

using platform::SimDesktop;
using test::CountingDesktop;

class WindowMatch : public testing::Test {
 protected:
  // The key must be active before any setting or check is built, since each takes its address.
  void SetUp() override {
    key.SetSalt(7);
    key.Activate(CMasterKey::Make(kCipherBlowfish, u"autofill"));
    window = desktop.AddWindow(u"Login - Example", u"#32770", u"C:\\Windows\\NOTEPAD.EXE");
    user = desktop.AddControl(window, u"Edit", 1001, u"alice");
    desktop.AddControl(window, u"Button", 1, u"OK");
  }

  // Title and class are filled regardless of the flags. The flags alone decide which criteria are
  // tested.
  CAutoFillData Setting(uint32_t flags) {
    CAutoFillData setting(&key);
    setting.m_flags = flags;
    setting.SetTitle(u"Login*");
    setting.SetClass(u"#32770");
    return setting;
  }

  // Each check names a control by ID, class name and occurrence, plus a pattern its text must
  // match.
  void AddCheck(CAutoFillData& setting, int id, std::u16string_view className, int occurrence,
                std::u16string_view text) {
    auto check = std::make_unique<CAFControl>(&key);
    check->m_controlId = id;
    check->m_occurrence = occurrence;
    check->SetClassName(className);
    check->SetText(text);
    setting.m_controls.push_back(std::move(check));
  }

  // A new CWindowInfo is refreshed only, so nothing has been fetched before MatchesWindow runs.
  // This is what makes the path lookup counts below meaningful.
  bool Matches(const CAutoFillData& setting, WindowHandle target, bool skipChecks = false) {
    CWindowInfo info(desktop, target);
    info.Refresh(target);
    return MatchesWindow(setting, info, skipChecks);
  }

  CCryptObject key;
  CountingDesktop desktop;
  WindowHandle window = 0;
  WindowHandle user = 0;
};

TEST_F(WindowMatch, CriteriaAreTestedAsTheFlagsSay) {
  struct Case {
    uint32_t flags;
    std::u16string computer, title, className, application;
    bool matches;
  };
  // Flags 0 and computer plus application both match nothing, because title or class is required.
  // "notepad.exe" matches the path "C:\Windows\NOTEPAD.EXE" by file name without case, and forward
  // slashes match backslashes. A partial path such as "windows\notepad.exe" and an empty pattern
  // do not match.
  const Case cases[] = {
      {0, u"", u"", u"", u"", false},
      // Computer and application alone describe no window.
      {AF_COMPUTER | AF_APPLICATION, u"*", u"", u"", u"*", false},
      {AF_TITLE, u"", u"Login*", u"", u"", true},
      {AF_TITLE, u"", u"login*", u"", u"", false},
      {AF_CLASS, u"", u"", u"#3277?", u"", true},
      {AF_CLASS, u"", u"nothing", u"#32770", u"", true},  // the title is not a criterion
      {AF_TITLE | AF_COMPUTER, u"SIMULATED-*", u"Login*", u"", u"", true},
      {AF_TITLE | AF_COMPUTER, u"simulated-*", u"Login*", u"", u"", false},
      {AF_TITLE | AF_APPLICATION, u"", u"*", u"", u"notepad.exe", true},
      {AF_TITLE | AF_APPLICATION, u"", u"*", u"", u"c:\\windows\\*", true},
      {AF_TITLE | AF_APPLICATION, u"", u"*", u"", u"*\\notepad.exe", true},
      {AF_TITLE | AF_APPLICATION, u"", u"*", u"", u"c:/windows/notepad.EXE", true},
      {AF_TITLE | AF_APPLICATION, u"", u"*", u"", u"windows\\notepad.exe", false},
      {AF_TITLE | AF_APPLICATION, u"", u"*", u"", u"wordpad.exe", false},
      {AF_TITLE | AF_APPLICATION, u"", u"*", u"", u"", false},
  };
  for (const Case& c : cases) {
    CAutoFillData setting(&key);
    setting.m_flags = c.flags;
    setting.SetComputer(c.computer);
    setting.SetTitle(c.title);
    setting.SetClass(c.className);
    setting.SetApplication(c.application);
    // The application pattern is narrowed character by character only to print it on failure.
    EXPECT_EQ(Matches(setting, window), c.matches)
        << c.flags << " " << std::string(c.application.begin(), c.application.end());
  }
}

TEST_F(WindowMatch, ApplicationPathsOfBothKinds) {
  WindowHandle firefox = desktop.AddWindow(u"Sign in", u"Firefox", u"/usr/lib/firefox/firefox");
  // This window has no readable process path, so its application is empty.
  WindowHandle unknown = desktop.AddWindow(u"Sign in", u"Firefox");  // process not readable
  CAutoFillData setting(&key);
  setting.m_flags = AF_TITLE | AF_APPLICATION;
  setting.SetTitle(u"Sign in");
  // "*\\firefox\\firefox" matches "/usr/lib/firefox/firefox" because slashes compare alike. The
  // empty pattern matches only the unknown path, and "*" matches both.
  for (auto [pattern, forFirefox, forUnknown] :
       {std::tuple{u"firefox", true, false}, std::tuple{u"*\\firefox\\firefox", true, false},
        std::tuple{u"/usr/lib/*", true, false}, std::tuple{u"", false, true},
        std::tuple{u"*", true, true}}) {
    setting.SetApplication(pattern);
    EXPECT_EQ(Matches(setting, firefox), forFirefox);
    EXPECT_EQ(Matches(setting, unknown), forUnknown);
  }
}

TEST_F(WindowMatch, FetchesTheApplicationOnlyAfterCheaperCriteria) {
  CAutoFillData setting = Setting(AF_TITLE | AF_APPLICATION);
  setting.SetTitle(u"Other*");
  setting.SetApplication(u"notepad.exe");
  EXPECT_FALSE(Matches(setting, window));
  // The title fails first, so the path is never looked up.
  EXPECT_EQ(desktop.pathLookups, 0);
  setting.SetTitle(u"Login*");
  EXPECT_TRUE(Matches(setting, window));
  EXPECT_EQ(desktop.pathLookups, 1);
}

TEST_F(WindowMatch, UrlOfTheBrowsersAddressBox) {
  WindowHandle browser = desktop.AddWindow(u"Bank - Internet Explorer", u"IEFrame");
  desktop.AddControl(browser, u"ComboBoxEx32", 41477, u"https://bank.example/login");
  CAutoFillData setting = Setting(AF_CLASS | AF_URL);
  setting.SetClass(u"IEFrame");
  setting.SetUrl(u"https://bank.example/*");
  EXPECT_TRUE(Matches(setting, browser));
  setting.SetUrl(u"HTTPS://bank.example/*");
  // The URL pattern is case-sensitive: "HTTPS" fails against "https".
  EXPECT_FALSE(Matches(setting, browser));
}

TEST_F(WindowMatch, ControlChecksMustAllPass) {
  CAutoFillData setting = Setting(AF_TITLE);
  // A setting without control checks passes.
  EXPECT_TRUE(ControlChecksPass(setting, desktop, window));
  // Class "edit" finds the "Edit" control, so class names compare without case, unlike the text.
  AddCheck(setting, 1001, u"edit", 0, u"al*");
  AddCheck(setting, 0, u"Button", 1, u"OK");
  EXPECT_TRUE(ControlChecksPass(setting, desktop, window));
  EXPECT_TRUE(Matches(setting, window));

  desktop.SetText(user, u"Alice");  // the expected text is case-sensitive
  EXPECT_FALSE(ControlChecksPass(setting, desktop, window));
  EXPECT_FALSE(Matches(setting, window));
  // With skipChecks, the failing control check no longer blocks the match.
  EXPECT_TRUE(Matches(setting, window, true));

  // A control that is not there fails its check, whatever the pattern.
  CAutoFillData missing = Setting(AF_TITLE);
  // Occurrence 2 of a button asks for more buttons than the dialog has.
  AddCheck(missing, 0, u"Button", 2, u"*");
  EXPECT_FALSE(ControlChecksPass(missing, desktop, window));
}

TEST_F(WindowMatch, FindCurrentWindowPrefersThePreviousWindow) {
  WindowHandle second = desktop.AddWindow(u"Login - Second", u"#32770");
  CAutoFillData setting = Setting(AF_TITLE);
  // With no previous window, the first qualifying window, the dialog, is found.
  EXPECT_EQ(FindCurrentWindow(desktop, setting, platform::kNoWindow, true), window);
  EXPECT_EQ(FindCurrentWindow(desktop, setting, second, true), second);

  desktop.SetVisible(second, false);
  // A hidden previous window is passed over for another match.
  EXPECT_EQ(FindCurrentWindow(desktop, setting, second, true), window);
  desktop.Close(window);
  desktop.SetVisible(second, true);
  // The closed previous window is skipped and the second dialog found.
  EXPECT_EQ(FindCurrentWindow(desktop, setting, window, true), second);

  // With control checks the second window (no controls) does not qualify.
  AddCheck(setting, 1001, u"Edit", 0, u"*");
  // The window with the edit is closed, so the checks can pass nowhere. With the fourth argument
  // false the checks are not applied and second is still returned. With it true nothing qualifies
  // and the callback receives one complaint.
  EXPECT_EQ(FindCurrentWindow(desktop, setting, second, false), second);
  std::vector<std::u16string> complaints;
  EXPECT_EQ(FindCurrentWindow(desktop, setting, second, true,
                              [&](const std::u16string& text) { complaints.push_back(text); }),
            platform::kNoWindow);
  EXPECT_EQ(complaints, (std::vector<std::u16string>{u"Cannot find current window."}));
}

TEST_F(WindowMatch, ANewSettingMatchesNoWindow) {
  CAutoFillData setting(&key);
  // A fresh setting matches nothing even when handed a previous window.
  EXPECT_EQ(FindCurrentWindow(desktop, setting, window, false), platform::kNoWindow);
}

}  // namespace
}  // namespace quillock
