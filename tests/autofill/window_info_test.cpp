/*
 * Tests how window snapshots are gathered and kept current. CWindowInfoArray lists the visible
 * windows of other processes. It keeps the same element object for a window across refreshes, so
 * state set on it survives, and it appends new windows at the end. CWindowInfo reads the title and
 * class on Refresh, but the application path only when fetched, and only once per refresh;
 * CountingDesktop counts those lookups. The URL comes from the address box of an "IEFrame" window
 * or from the desktop's browser address, and is read anew on each fetch.
 */
#include "autofill/window_info.h"

#include <gtest/gtest.h>

#include "counting_desktop.h"
#include "platform/sim/sim_desktop.h"

namespace quillock {
namespace {

using platform::SimDesktop;
using test::CountingDesktop;

// Titles come out in array order, so the comparisons check order as well as content.
std::vector<std::u16string> Titles(const CWindowInfoArray& windows) {
  std::vector<std::u16string> titles;
  for (std::size_t i = 0; i < windows.size(); ++i) titles.push_back(windows[i].GetTitle());
  return titles;
}

TEST(CWindowInfoArray, KeepsElementsAcrossRefreshesAndAppendsNewOnes) {
  SimDesktop desktop;
  WindowHandle a = desktop.AddWindow(u"A", u"ClassA");
  WindowHandle b = desktop.AddWindow(u"B", u"ClassB");
  // The window of this program's own process never appears in the list below.
  desktop.AddWindow(u"Own", u"QuillockMain", u"", SimDesktop::kOwnProcess);
  CWindowInfoArray windows(desktop);
  windows.RefreshWindowList();
  ASSERT_EQ(Titles(windows), (std::vector<std::u16string>{u"A", u"B"}));
  // Find returns the element pointer and its index. The pointer is kept to prove the identical
  // object survives the refresh.
  CWindowInfo* kept = windows.Find(b).first;
  kept->SetHandled(true);

  desktop.Close(a);
  WindowHandle c = desktop.AddWindow(u"C", u"ClassC");
  desktop.SetText(b, u"B renamed");
  windows.RefreshWindowList();

  EXPECT_EQ(Titles(windows), (std::vector<std::u16string>{u"B renamed", u"C"}));
  auto [found, index] = windows.Find(b);
  EXPECT_EQ(found, kept);  // the same element, with its monitor state
  // B moves to index 0 because A has closed, and C is appended after it.
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(found->IsHandled());
  EXPECT_FALSE(windows.Find(c).first->IsHandled());
  // A closed window is not found: the pair is a null pointer and -1.
  EXPECT_EQ(windows.Find(a), std::make_pair(static_cast<CWindowInfo*>(nullptr), -1));

  // A hidden window drops out of the list on the next refresh.
  desktop.SetVisible(c, false);
  windows.RefreshWindowList();
  EXPECT_EQ(Titles(windows), (std::vector<std::u16string>{u"B renamed"}));
}

TEST(CWindowInfo, FetchesTheApplicationOnceAfterEachRefresh) {
  CountingDesktop desktop;
  WindowHandle window = desktop.AddWindow(u"Editor", u"Notepad", u"C:\\Windows\\NOTEPAD.EXE");
  CWindowInfo info(desktop, window);
  ASSERT_TRUE(info.Refresh(window));
  // Refresh alone leaves the application unfetched and empty.
  EXPECT_FALSE(info.IsApplicationFetched());
  EXPECT_EQ(info.GetApplication(), u"");
  info.FetchApplication();
  // The second fetch asks nothing more, so pathLookups stays at 1.
  info.FetchApplication();
  EXPECT_EQ(info.GetApplication(), u"C:\\Windows\\NOTEPAD.EXE");
  EXPECT_EQ(desktop.pathLookups, 1);

  // Refresh resets the fetched flag, so the next fetch may look the path up again.
  info.Refresh(window);
  EXPECT_FALSE(info.IsApplicationFetched());
  desktop.Close(window);
  info.FetchApplication();  // closed meanwhile: empty, nothing asked
  EXPECT_TRUE(info.IsApplicationFetched());
  EXPECT_EQ(info.GetApplication(), u"");
  EXPECT_EQ(desktop.pathLookups, 1);
  // Refreshing a closed window returns false and clears the title and class.
  EXPECT_FALSE(info.Refresh(window));
  EXPECT_EQ(info.GetTitle(), u"");
  EXPECT_EQ(info.GetClassName(), u"");
}

TEST(CWindowInfo, TitleIsReadAsA256CharacterBufferHoldsIt) {
  SimDesktop desktop;
  // 300 characters shrink to 255, the most a 256-character buffer holds beside its terminator.
  WindowHandle window = desktop.AddWindow(std::u16string(300, u'x'), u"Notepad");
  CWindowInfo info(desktop, window);
  info.Refresh(window);
  EXPECT_EQ(info.GetTitle().size(), 255u);
}

TEST(CWindowInfo, UrlComesFromTheAddressBoxOfIEFrameOnly) {
  SimDesktop desktop;
  WindowHandle browser = desktop.AddWindow(u"Bank - Internet Explorer", u"IEFrame");
  WindowHandle bar = desktop.AddControl(browser, u"ReBarWindow32");
  // The address box is nested inside a rebar rather than being a direct child, and is still found.
  WindowHandle box = desktop.AddControl(bar, u"ComboBoxEx32", 41477, u"https://bank.example/login");
  // The same control under a class spelled "ieframe" yields no URL.
  WindowHandle other = desktop.AddWindow(u"Bank", u"ieframe");
  desktop.AddControl(other, u"ComboBoxEx32", 41477, u"https://other.example/");

  CWindowInfo info(desktop, browser);
  info.Refresh(browser);
  info.FetchUrl();
  EXPECT_EQ(info.GetUrl(), u"https://bank.example/login");
  desktop.SetText(box, u"https://bank.example/next");
  info.FetchUrl();  // read again on every call
  EXPECT_EQ(info.GetUrl(), u"https://bank.example/next");

  CWindowInfo lower(desktop, other);
  lower.Refresh(other);
  lower.FetchUrl();  // the class must be exactly "IEFrame"
  EXPECT_EQ(lower.GetUrl(), u"");
}

TEST(CWindowInfo, OtherBrowsersTellTheirAddressThroughTheDesktop) {
  SimDesktop desktop;
  WindowHandle browser = desktop.AddWindow(u"Bank - Mozilla Firefox", u"firefox");
  desktop.SetBrowserAddress(browser, u"https://bank.example/login");
  WindowHandle editor = desktop.AddWindow(u"Notes", u"Gedit");
  CWindowInfo info(desktop, browser);
  info.Refresh(browser);
  info.FetchUrl();
  EXPECT_EQ(info.GetUrl(), u"https://bank.example/login");
  // 2000 characters are cut to 1023, the same length as an address box read.
  desktop.SetBrowserAddress(browser, std::u16string(2000, u'a'));
  info.FetchUrl();
  EXPECT_EQ(info.GetUrl().size(), 1023u);  // as the address box is read
  CWindowInfo other(desktop, editor);
  other.Refresh(editor);
  other.FetchUrl();
  EXPECT_EQ(other.GetUrl(), u"");
  desktop.Close(browser);
  // Once the browser has closed, a fetch gives an empty URL instead of the old one.
  info.FetchUrl();
  EXPECT_EQ(info.GetUrl(), u"");
}

TEST(CWindowInfoArray, FetchDetailsFillsEveryElement) {
  SimDesktop desktop;
  desktop.AddWindow(u"A", u"ClassA", u"/usr/bin/a");
  desktop.AddWindow(u"B", u"ClassB", u"/usr/bin/b");
  CWindowInfoArray windows(desktop);
  windows.RefreshWindowList();
  // FetchDetails fills the application of each element. Windows sit in the order they were added.
  windows.FetchDetails();
  EXPECT_EQ(windows[0].GetApplication(), u"/usr/bin/a");
  EXPECT_EQ(windows[1].GetApplication(), u"/usr/bin/b");
}

}  // namespace
}  // namespace quillock
