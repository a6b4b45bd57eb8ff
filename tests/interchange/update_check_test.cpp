// The update check: version numbers, the version information, the choice of
// a note's language, and downloads from a local HTTP server this test starts
// (a newer release, none, a German note; a response over 1 MB, a slow
// server and malformed XML each end in the failure message).
#include "interchange/update_check.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <thread>

#include "interchange/mobile_copy.h"
#include "local_http_server.h"

namespace quillock::synctest {
namespace {

using namespace std::chrono_literals;
using test_support::LocalHttpServer;

// This is the message every failing download case expects: oversized, slow, malformed, missing or
// unreachable.
const std::u16string kCannotGetInfo =
    u"Cannot get update information\nPlease look for a new version on the Tarnwick Quillock web "
    u"site.";

// The application name here is upper case while other inputs use "kvault", so the name must match
// regardless of case. The <other> element is not a release and is skipped. The fix note exists
// only in French.
const char kReleases[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<application name="KVAULT">
  <release version="4.3.01">
    <note><text xml:lang="en">Old news</text></note>
  </release>
  <release version="4.4">
    <note><text xml:lang="en">Faster start</text><text xml:lang="de">Schnellerer Start</text></note>
    <fix><text xml:lang="fr">Corrections</text></fix>
  </release>
  <other version="9.9"/>
</application>)";

// "4.3.1" numbers the same as the current "4.3.01" (40301), so neither release counts as newer.
const char kNoNewer[] = R"(<application name="kvault">
  <release version="4.2"><note><text xml:lang="en">Older</text></note></release>
  <release version="4.3.1"><note><text xml:lang="en">Same</text></note></release>
</application>)";

// Downloads one address and hands back the finished request.
std::unique_ptr<CDownloadItem> Download(const std::string& url, long timeoutSeconds = 2) {
  // The options are the timeout in seconds and a 1 MB size limit, which the 2 MB responses below
  // exceed.
  CDownloadHelper helper({timeoutSeconds, 1024 * 1024});
  std::promise<std::unique_ptr<CDownloadItem>> done;
  // The receiver fulfils the promise, so the caller can block on the future for the finished item.
  helper.SetReceiver([&](std::unique_ptr<CDownloadItem> item) { done.set_value(std::move(item)); });
  helper.AddDownload(u"version information", url);
  auto finished = done.get_future();
  // The wait is capped at 20 s so a stuck download returns nullptr, which callers assert against,
  // instead of hanging the test.
  if (finished.wait_for(20s) != std::future_status::ready) return nullptr;
  return finished.get();
}

class UpdateCheckTest : public ::testing::Test {
 protected:
  // Both spellings are set because HTTP clients differ in which of the two they read.
  static void SetUpTestSuite() {
    // The test's own server is never reached through a proxy.
    ::setenv("no_proxy", "127.0.0.1", 1);
    ::setenv("NO_PROXY", "127.0.0.1", 1);
  }
};

TEST_F(UpdateCheckTest, VersionNumbers) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"4.3.01", 40301},     {"4.3.1", 40301}, {"4.4", 40400}, {"4", 40000},
      {"4.3.01beta", 40301}, {"", 0},          {"x", 0},       {"10.2.3.4", 100203},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(VersionNumber(text), number) << text;
}

TEST_F(UpdateCheckTest, NotesTakeTheBestLanguage) {
  const CNoteText english{true, 9, u"en"};
  const CNoteText german{true, 7, u"de"};
  const CNoteText none{false, 0, u"none"};
  // The "none" text comes first, ahead of the two real languages.
  const std::vector<CNoteText> both = {none, english, german};
  const std::pair<uint32_t, std::u16string> cases[] = {
      {1031, u"de"}, {7, u"de"}, {9, u"en"}, {1033, u"en"}, {12, u"none"},
  };
  // 1031 and 7 both pick German, and 1033 and 9 both pick English. 12 matches neither and falls
  // back to the "none" text.
  for (const auto& [language, chosen] : cases) {
    EXPECT_EQ(ChooseNoteText(both, language), chosen) << language;
  }
  // Same primary language but both with a sublanguage: no match.
  EXPECT_EQ(NoteScore({true, 1031, u""}, 2055), 0);
  EXPECT_EQ(NoteScore({true, 4, u""}, 1028), 0);
  // A bare id 7 against the full id 1031 scores 1, while the two full ids 1031 and 2055 score 0.
  EXPECT_EQ(NoteScore({true, 7, u""}, 1031), 1);
}

TEST_F(UpdateCheckTest, TheVersionInformationIsReadAsDocumented) {
  CVersionInfo releases;
  // Releases are kept in document order, so index 1 is version 4.4.
  ASSERT_TRUE(ParseVersionInfo(kReleases, releases));
  ASSERT_EQ(releases.size(), 2u);
  EXPECT_EQ(releases[1].version, u"4.4");
  // The <note> and the <fix> of release 4.4 each become one note list.
  ASSERT_EQ(releases[1].notes.size(), 2u);
  // A note only in French is shown, scored as English.
  EXPECT_EQ(ChooseNoteText(releases[1].notes[1], 7), u"Corrections");
  // A different application name, a different root element, truncated XML and empty input all make
  // ParseVersionInfo return false.
  EXPECT_FALSE(ParseVersionInfo(R"(<application name="other"><release version="9"/></application>)",
                                releases));
  EXPECT_FALSE(ParseVersionInfo(R"(<product name="kvault"/>)", releases));
  EXPECT_FALSE(ParseVersionInfo("<application name=\"kvault\"><release", releases));
  EXPECT_FALSE(ParseVersionInfo("", releases));
}

// The routes cover a normal reply, no newer release, and 2 MB bodies over the 1 MB limit, one of
// them served with the route's third setting false. They also cover a 5 s delay past the 1 s
// timeout and truncated XML. /missing.xml has no route at all.
TEST_F(UpdateCheckTest, DownloadsFromTheServerGiveTheDialogsText) {
  const std::string big(2 * 1024 * 1024, ' ');
  LocalHttpServer server({
      {"/releases.xml", {kReleases}},
      {"/none.xml", {kNoNewer}},
      {"/big.xml", {std::string(kReleases) + big}},
      {"/big-unsized.xml", {std::string(kReleases) + big, 0ms, false}},
      {"/slow.xml", {kReleases, 5000ms}},
      {"/bad.xml", {"<application name=\"kvault\"><release version=\"4.4\">"}},
  });
  struct Case {
    const char* path;
    uint32_t language;
    std::u16string text;
    bool newer;
  };
  // The expected text is a header and a blank line, then "Version 4.4", then the chosen text of
  // each note in order, each ending in a newline. The French-only fix appears under both English
  // and German.
  const Case cases[] = {
      {"/releases.xml", 9,
       u"A new version is available\n\nVersion 4.4\nFaster start\nCorrections\n", true},
      {"/releases.xml", 1031,
       u"A new version is available\n\nVersion 4.4\nSchnellerer Start\nCorrections\n", true},
      {"/none.xml", 9, u"You already have the most recent version", false},
      {"/big.xml", 9, kCannotGetInfo, false},
      {"/big-unsized.xml", 9, kCannotGetInfo, false},
      {"/slow.xml", 9, kCannotGetInfo, false},
      {"/bad.xml", 9, kCannotGetInfo, false},
      {"/missing.xml", 9, kCannotGetInfo, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto started = std::chrono::steady_clock::now();
    std::unique_ptr<CDownloadItem> item = Download(server.Url(c.path), 1);
    ASSERT_NE(item, nullptr);
    // The 4 s bound checks that slow and oversized transfers are cut off rather than waiting out
    // the 5 s delay.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
    // Each download lands in a temporary file whose name starts with "download" and ends in
    // ".dat".
    EXPECT_TRUE(item->temporaryTarget);
    EXPECT_EQ(item->target.filename().string().rfind("download", 0), 0u);
    EXPECT_EQ(item->target.extension(), ".dat");
    // newer is preset to the opposite of the expected value, which proves that ReceiveVersionInfo
    // writes it.
    bool newer = !c.newer;
    EXPECT_EQ(ReceiveVersionInfo(*item, "4.3.01", c.language, &newer), c.text);
    EXPECT_EQ(newer, c.newer);
    // After ReceiveVersionInfo the temporary file is gone, in failing cases as well.
    EXPECT_FALSE(std::filesystem::exists(item->target));
  }
}

TEST_F(UpdateCheckTest, AnUnreachableServerFails) {
  // This finds a free port. The zeroed sockaddr asks bind for any port, getsockname reads back the
  // port it was given, and the socket is closed so the connection is refused.
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);  // nobody listens on that port now
  auto item = Download("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x.xml");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->failed);
  // Here ReceiveVersionInfo is called without the out-parameter for a newer release.
  EXPECT_EQ(ReceiveVersionInfo(*item, "4.3.01", 9), kCannotGetInfo);
  // Only http and https are fetched.
  item = Download("file:///etc/hostname");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->failed);
  // This item never goes to ReceiveVersionInfo, so the test removes any temporary file itself.
  std::filesystem::remove(item->target);
}

TEST_F(UpdateCheckTest, StoppingEndsATransferAtOnce) {
  LocalHttpServer server({{"/slow.xml", {kReleases, 10000ms}}});
  // The 30 s timeout is longer than the server's 10 s delay, so only Stop can end the transfer
  // within the 3 s bound checked below.
  auto helper = std::make_unique<CDownloadHelper>(CDownloadOptions{30, 1024 * 1024});
  std::atomic<int> received{0};
  std::filesystem::path target;  // of the request cut short
  // The item is a unique_ptr owned by the lambda and is destroyed when the lambda returns, so
  // target records a path that should no longer exist afterwards.
  helper->SetReceiver([&](std::unique_ptr<CDownloadItem> item) {
    target = item->target;
    ++received;
    // The request's temporary file goes with it.
  });
  helper->AddDownload(u"a", server.Url("/slow.xml"));
  helper->AddDownload(u"b", server.Url("/slow.xml"));
  // The pause lets the first request start, so the helper is busy when Stop is called.
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(helper->IsBusy());
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(helper->Stop());
  // Destroying the helper is also inside the timed span, so teardown must not wait for the slow
  // server either.
  helper.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
  EXPECT_LE(received.load(), 1);  // the queued request was discarded
  if (received.load() == 1) {
    EXPECT_FALSE(std::filesystem::exists(target));
  }
}

TEST_F(UpdateCheckTest, ProgramFilesCarryTheirVersion) {
  // The test binary itself is expected to carry version 4.0.0.
  EXPECT_EQ(OwnProgramVersion(), "4.0.0");
  // The running executable is located through /proc/self/exe, and its file version must equal the
  // built-in one.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(ProgramFileVersion(program), OwnProgramVersion());
  // A file without version information yields an empty string.
  EXPECT_EQ(ProgramFileVersion("/etc/hostname"), "");
}

}  // namespace
}  // namespace quillock::synctest
