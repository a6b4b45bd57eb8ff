// The verdict on a process: this user's, another user's, or unknown when it
// cannot be read.
#include "platform/process_owner.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace quillock::platform {
namespace {

// A child process that waits until it is ended, as the user given (root
// only) or as this one.
class Child {
 public:
  explicit Child(const passwd* user = nullptr) {
    m_pid = fork();
    if (m_pid == 0) {
      if (user != nullptr && (setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0)) _exit(1);
      pause();
      _exit(0);
    }
  }
  ~Child() { End(); }
  void End() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  pid_t pid() const { return m_pid; }

 private:
  pid_t m_pid = 0;
};

TEST(ProcessOwner, ProcessesOfThisUserAreTrustedOthersNot) {
  EXPECT_EQ(TrustOfProcess(getpid()), OwnerTrust::kSameUser);
  Child sibling;
  EXPECT_EQ(OwnershipOfProcess(sibling.pid()),
            (WindowOwnership{sibling.pid(), OwnerTrust::kSameUser}));
  EXPECT_EQ(ProcessExecutable(sibling.pid()), std::filesystem::read_symlink("/proc/self/exe"));

  // Gone, or no process at all: nobody vouches for it.
  sibling.End();
  for (std::int64_t pid :
       {static_cast<std::int64_t>(sibling.pid()), std::int64_t{0}, std::int64_t{-1}}) {
    SCOPED_TRACE(pid);
    EXPECT_EQ(TrustOfProcess(pid), OwnerTrust::kUnknown);
    EXPECT_EQ(OwnershipOfProcess(pid).trust, OwnerTrust::kUnknown);
    EXPECT_EQ(ProcessExecutable(pid), "");
  }

  EXPECT_EQ(TrustOfUser(getuid()), OwnerTrust::kSameUser);
  EXPECT_EQ(TrustOfUser(getuid() + 1), OwnerTrust::kOtherUser);
}

TEST(ProcessOwner, AProcessOfAnotherUserIsAnotherUsers) {
  const passwd* nobody = getpwnam("nobody");
  if (geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root and the user nobody";
  Child stranger(nobody);
  // (It may not have dropped its user yet.)
  for (int i = 0; i < 500 && TrustOfProcess(stranger.pid()) == OwnerTrust::kSameUser; ++i)
    usleep(2000);
  EXPECT_EQ(TrustOfProcess(stranger.pid()), OwnerTrust::kOtherUser);
}

}  // namespace
}  // namespace quillock::platform
