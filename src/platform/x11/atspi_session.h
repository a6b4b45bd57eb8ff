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
//
// Operations: what the user sees as one step (a monitor scan, listing a
// window's controls, one position of the finder tool) runs between
// BeginOperation and EndOperation and may wait for the bus OperationBound()
// in total, however many calls it makes and however slowly each program
// answers. Every call's timeout is cut to what is left; once nothing is left
// the calls are not made and every program counts as not answering until the
// operation ends, so the walks stop with what they have read so far.
// Operations nest; the outermost one's bound holds, and each tells whether
// it was cut short by itself. Calls outside an
// operation (writing a field, a click) have only their own timeout.
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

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
// The longest one operation may wait for the bus in total: as long as one
// call may (250 ms unless QUILLOCK_ATSPI_TIMEOUT_MS says otherwise).
std::chrono::milliseconds OperationBound();

class Session {
 public:
  static Session& Get();

  // Connects on first use (again after kRetryInterval when that failed).
  // True when the bus is there.
  bool Connect(_XDisplay* display);
  BusState State() const { return m_state; }

  // Whether an application (by its bus name) is worth asking now: it
  // answers, and the current operation has time left. A no is noted as a
  // cut-short operation.
  bool IsAnswering(const std::string& busName);
  // Whether the application answers, whatever time is left.
  bool ProgramAnswering(const std::string& busName) const;
  // A call to the application took longer than the timeout allows.
  void NoteUnresponsive(const std::string& busName);

  void BeginOperation();
  void EndOperation();
  // Whether the current operation's time is used up.
  bool OperationSpent() const;
  // Whether something in the current operation could not be asked (its time
  // ran out, or a program did not answer): what it read may be incomplete.
  bool OperationCutShort() const { return m_operationDepth > 0 && m_cutShort; }
  // Whether the current operation's time ran out (the next one may get
  // further: a reading goes on where it stopped).
  bool OperationTimeUp() const { return m_operationDepth > 0 && m_timeUp; }
  // The number of the current outermost operation (0 outside of one).
  std::uint64_t OperationNumber() const { return m_operationDepth > 0 ? m_operationNumber : 0; }
  // Whether the operation of that number (one of the last few) ran out of
  // time: the next one continues what it did.
  bool RanOutOfTime(std::uint64_t number) const;
  // The timeout for the next call: the call timeout, cut to what is left of
  // the operation; zero when nothing is left.
  std::chrono::milliseconds CallLimit();
  // The current operation's time is up now.
  void EndOperationTime();
  // Sets libatspi's timeout for the next call (and back afterwards).
  void ApplyTimeout(std::chrono::milliseconds timeout);

 private:
  Session() = default;

  BusState m_state = BusState::kNotTried;
  Clock::time_point m_lastAttempt{};
  std::map<std::string, Clock::time_point> m_unresponsiveUntil;
  int m_operationDepth = 0;
  Clock::time_point m_operationDeadline{};
  bool m_cutShort = false;
  bool m_timeUp = false;
  std::uint64_t m_operationNumber = 0;
  std::deque<std::uint64_t> m_outOfTime;       // the last operations that ran out of time
  std::vector<std::pair<bool, bool>> m_outer;  // cut short, time up of the enclosing operations
  std::chrono::milliseconds m_appliedTimeout{0};
};

// Runs the calls of one operation under its bound (see above).
class Operation {
 public:
  Operation() { Session::Get().BeginOperation(); }
  ~Operation() { Session::Get().EndOperation(); }
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;
};

// Measures one call to an application: when it took as long as the timeout,
// or used up the time it was given while that was at least half the timeout
// (a call cut short by its operation's bound), the application is taken for
// unresponsive. A call given only a little time left proves nothing.
class CallTimer {
 public:
  explicit CallTimer(std::string busName, std::chrono::milliseconds limit = CallTimeout())
      : m_busName(std::move(busName)), m_limit(limit), m_start(Clock::now()) {}
  ~CallTimer();
  CallTimer(const CallTimer&) = delete;
  CallTimer& operator=(const CallTimer&) = delete;

 private:
  std::string m_busName;
  std::chrono::milliseconds m_limit;
  Clock::time_point m_start;
};

// Runs one call to the application under a CallTimer, with the time the
// current operation has left; a call that has no time left is not made and
// gives an empty answer (as a call that failed).
template <typename Call>
auto Timed(const std::string& busName, Call&& call) {
  using Result = decltype(call());
  Session& session = Session::Get();
  const std::chrono::milliseconds limit = session.CallLimit();
  if (limit.count() <= 0) return Result{};
  session.ApplyTimeout(limit);
  const Clock::time_point start = Clock::now();
  Result result{};
  {
    CallTimer timer(busName, limit);
    result = call();
  }
  session.ApplyTimeout(CallTimeout());
  // A call that ran into the operation's cut timeout may have failed for it:
  // its answer counts for nothing, and the operation's time is up.
  if (limit < CallTimeout() && Clock::now() - start >= limit) session.EndOperationTime();
  return result;
}

}  // namespace quillock::platform::atspi
