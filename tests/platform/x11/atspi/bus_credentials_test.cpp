// The owner of a program on a bus is what the bus daemon knows of its
// connection: the process and user the kernel reported when it connected,
// judged again by the process's user now. A bus daemon of the test's own lets
// every user in, so that a program of another user can connect.
#include "platform/x11/bus_credentials.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace quillock::platform {
namespace {

using namespace std::chrono_literals;

// Reads one byte at a time until a newline, a timeout, end of file or a read error. It returns
// what it has so far, without the newline. The timeout applies to each byte's wait, not to the
// whole line. An empty result is how callers learn that the other process never wrote.
std::string ReadLine(int fd, std::chrono::milliseconds timeout) {
  std::string line;
  pollfd ready{fd, POLLIN, 0};
  char c = 0;
  while (poll(&ready, 1, static_cast<int>(timeout.count())) == 1 && read(fd, &c, 1) == 1 &&
         c != '\n')
    line += c;
  return line;
}

// A bus daemon that lets every local user connect.
class OpenBus {
 public:
  OpenBus() {
    // A random directory name keeps the config of one run apart from any other run's.
    m_dir = std::filesystem::temp_directory_path() /
            ("quillock-bus-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(m_dir);
    // The policy lets any user connect, own any name and send anywhere. The daemon picks its own
    // socket under /tmp.
    std::ofstream(m_dir / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
           "<auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
           "<allow own=\"*\"/>"
           "</policy></busconfig>\n";
    int fds[2];
    if (pipe(fds) != 0) return;
    m_pid = fork();
    // In the child, --print-address makes the daemon write its address to the inherited descriptor
    // fds[1]. --nofork keeps the daemon in this very process, so m_pid can later be signalled and
    // reaped. If exec fails, _exit closes the pipe and the parent reads an empty address.
    if (m_pid == 0) {
      close(fds[0]);
      const std::string config = "--config-file=" + (m_dir / "bus.conf").string();
      const std::string print = "--print-address=" + std::to_string(fds[1]);
      execlp("dbus-daemon", "dbus-daemon", config.c_str(), print.c_str(), "--nofork",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    // The parent must drop its copy of the write end; otherwise ReadLine could never see end of
    // file and would wait out the full timeout when the daemon fails.
    close(fds[1]);
    m_address = ReadLine(fds[0], 10s);
    close(fds[0]);
  }
  // SIGTERM followed by waitpid reaps the daemon before its directory and config are removed.
  ~OpenBus() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
    std::filesystem::remove_all(m_dir);
  }
  const std::string& Address() const { return m_address; }

 private:
  std::filesystem::path m_dir;
  pid_t m_pid = 0;
  std::string m_address;
};

// libdbus requires a private connection to be closed before its last reference is dropped, hence
// both calls in this order.
struct ConnectionCloser {
  void operator()(DBusConnection* connection) const {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;

// Opens a private connection, then registers it on the bus, which gives it a unique name. If
// either step fails the result is null. The error is freed on both paths.
Connection Connect(const std::string& address) {
  DBusError error;
  dbus_error_init(&error);
  Connection connection(dbus_connection_open_private(address.c_str(), &error));
  if (connection && !dbus_bus_register(connection.get(), &error)) connection.reset();
  dbus_error_free(&error);
  return connection;
}

// A program on the bus: it connects (as the user given, root only), tells
// its unique name and waits; with switchTo it becomes that user only after
// it connected.
class BusProgram {
 public:
  // In the child, the group is set before the user, because after setuid the process could no
  // longer change its group. With connectAs, the connection is made as that user. With switchTo,
  // the process changes user after connecting, so the daemon recorded the earlier user. Exit codes
  // 1, 2 and 3 mark the failing step; the parent only sees an empty name.
  BusProgram(const std::string& address, const passwd* connectAs, const passwd* switchTo) {
    int fds[2];
    if (pipe(fds) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      close(fds[0]);
      auto become = [](const passwd* user) {
        return user == nullptr || (setgid(user->pw_gid) == 0 && setuid(user->pw_uid) == 0);
      };
      if (!become(connectAs)) _exit(1);
      Connection connection = Connect(address);
      if (!connection || !become(switchTo)) _exit(2);
      const std::string name = std::string(dbus_bus_get_unique_name(connection.get())) + "\n";
      if (write(fds[1], name.data(), name.size()) != static_cast<ssize_t>(name.size())) _exit(3);
      // pause keeps the process, and with it the connection and its name, alive until the
      // destructor kills it.
      pause();
      _exit(0);
    }
    close(fds[1]);
    m_name = ReadLine(fds[0], 10s);
    close(fds[0]);
  }
  // SIGKILL is used because the child sits in pause; waitpid reaps it.
  ~BusProgram() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  pid_t pid() const { return m_pid; }
  const std::string& Name() const { return m_name; }

 private:
  pid_t m_pid = 0;
  std::string m_name;
};

// Each test gets a daemon of its own, plus a separate connection of its own through which it asks
// who owns a name.
class BusCredentials : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
    connection = Connect(bus.Address());
    ASSERT_TRUE(connection);
  }
  WindowOwnership OwnerOf(const std::string& name) {
    return atspi::BusNameOwner(connection.get(), name, 2000ms);
  }

  OpenBus bus;
  Connection connection;
};

TEST_F(BusCredentials, AProgramOfThisUserIsItsProcess) {
  BusProgram program(bus.Address(), nullptr, nullptr);
  ASSERT_FALSE(program.Name().empty());
  // A program of the same user resolves to its own process ID with same-user trust.
  EXPECT_EQ(OwnerOf(program.Name()), (WindowOwnership{program.pid(), OwnerTrust::kSameUser}));
  // No one owns these names: no answer, no trust.
  for (const char* name : {":1.9999", "org.quillock.Nobody", ""}) {
    SCOPED_TRACE(name);
    // An unknown unique name, an unowned well-known name and the empty name all yield a default
    // WindowOwnership.
    EXPECT_EQ(OwnerOf(name), WindowOwnership{});
  }
  // With no connection at all, the result is the default too.
  EXPECT_EQ(atspi::BusNameOwner(nullptr, program.Name(), 2000ms), WindowOwnership{});
}

TEST_F(BusCredentials, AProgramOfAnotherUserIsAnotherUsers) {
  const passwd* nobody = getpwnam("nobody");
  // Only root can setuid to nobody, so without both this test is skipped.
  if (geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root and the user nobody";
  struct Case {
    const char* what;
    const passwd* connectAs;
    const passwd* switchTo;
  };
  const Case cases[] = {
      {"connected as another user", nobody, nullptr},
      {"another user since it connected", nullptr, nobody},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BusProgram program(bus.Address(), c.connectAs, c.switchTo);
    ASSERT_FALSE(program.Name().empty());
    // In both cases the owner is another user, including when the connection was made as this user
    // and the switch came later.
    EXPECT_EQ(OwnerOf(program.Name()), (WindowOwnership{program.pid(), OwnerTrust::kOtherUser}));
  }
}

}  // namespace
}  // namespace quillock::platform
