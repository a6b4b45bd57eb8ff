#pragma once
// This process's link to the accessibility bus (AT-SPI2), where GTK, Qt,
// Firefox, Chromium (with accessibility on) and LibreOffice publish their
// widgets. libatspi keeps one connection per process, so there is one session
// for all X11 desktops of the process, used from one thread.
//
// The bus is optional. It is looked for on the first use, as libatspi looks
// for it (AT_SPI_BUS_ADDRESS, the AT_SPI_BUS property of the X root window,
// then org.a11y.Bus on the session bus, which starts it on demand), and
// reached before libatspi is told to connect, so that libatspi never meets a
// missing bus (it would end the process). A search that fails is repeated
// at most once per kRetryInterval; until then there are no controls.
//
// No call waits for an answer longer than CallTimeout(), 250 ms unless the
// environment variable QUILLOCK_ATSPI_TIMEOUT_MS sets another time (for slow
// machines and the tests). An application that does not answer in time is
// left alone for kUnresponsivePause, so that one hanging program costs one
// timeout and not one per widget.
#include <chrono>
#include <map>
#include <string>
#include <utility>

struct _XDisplay;

namespace quillock::platform::atspi {

using Clock = std::chrono::steady_clock;

inline constexpr std::chrono::milliseconds kDefaultCallTimeout{250};
inline constexpr std::chrono::seconds kRetryInterval{5};
inline constexpr std::chrono::seconds kUnresponsivePause{5};

enum class BusState {
  kNotTried,
  kConnected,
  kUnreachable,  // no address found, or nothing answers there
};

// The longest a call may wait for its answer.
std::chrono::milliseconds CallTimeout();

class Session {
 public:
  static Session& Get();

  // Connects on first use (again after kRetryInterval when that failed).
  // True when the bus is there.
  bool Connect(_XDisplay* display);
  BusState State() const { return m_state; }

  // Whether an application (by its bus name) is worth asking now.
  bool IsAnswering(const std::string& busName) const;
  // A call to the application took longer than the timeout allows.
  void NoteUnresponsive(const std::string& busName);

 private:
  Session() = default;

  BusState m_state = BusState::kNotTried;
  Clock::time_point m_lastAttempt{};
  std::map<std::string, Clock::time_point> m_unresponsiveUntil;
};

// Measures one call to an application: when it took about as long as the
// timeout, the application is taken for unresponsive.
class CallTimer {
 public:
  explicit CallTimer(std::string busName) : m_busName(std::move(busName)), m_start(Clock::now()) {}
  ~CallTimer();
  CallTimer(const CallTimer&) = delete;
  CallTimer& operator=(const CallTimer&) = delete;

 private:
  std::string m_busName;
  Clock::time_point m_start;
};

// Runs one call to the application under a CallTimer.
template <typename Call>
auto Timed(const std::string& busName, Call&& call) {
  CallTimer timer(busName);
  return call();
}

}  // namespace quillock::platform::atspi
