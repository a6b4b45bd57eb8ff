/*
 * Finds the accessibility bus the same way libatspi does, checks over a private D-Bus connection
 * that something answers there before atspi_init runs, and keeps the state shared by the whole
 * process. That state covers the retry pause after a failed connect, the pause for each
 * unresponsive program, and the deadline and flags of nested operations. Timed calls ask CallLimit
 * how much time is left, and CallLimit ends the operation's time once less than a millisecond
 * remains. CallTimer's destructor marks slow programs. EndOperation records outermost operations
 * that ran out of time, so that a later walk can go on from them.
 */
#include "platform/x11/atspi_session.h"

#include <X11/Xatom.h>
#include <atspi/atspi.h>
#include <dbus/dbus.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/x11/x11_util.h"

namespace quillock::platform::atspi {
namespace {

// An unset variable and an empty one both give nullptr.
const char* Environment(const char* name) {
  const char* value = std::getenv(name);
  return (value != nullptr && *value != '\0') ? value : nullptr;
}

// A private libdbus connection has to be closed before its last reference is dropped, so the
// deleter does both, in that order.
struct ConnectionCloser {
  void operator()(DBusConnection* connection) const {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
};
using PrivateConnection = std::unique_ptr<DBusConnection, ConnectionCloser>;

// Whether a session bus can be reached without starting one: libdbus would
// otherwise launch a bus of its own for this program.
bool SessionBusConfigured() {
  if (Environment("DBUS_SESSION_BUS_ADDRESS") != nullptr) return true;
  const char* runtime = Environment("XDG_RUNTIME_DIR");
  if (runtime == nullptr) return false;
  struct stat info {};
  // Without DBUS_SESSION_BUS_ADDRESS, only a socket at $XDG_RUNTIME_DIR/bus counts; a failed stat
  // or any other file type gives false.
  return stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// The address org.a11y.Bus gives on the session bus (starting the bus when
// it is not running yet); empty when there is none.
std::string SessionBusAddress() {
  if (!SessionBusConfigured()) return {};
  DBusError error;
  dbus_error_init(&error);
  PrivateConnection session(dbus_bus_get_private(DBUS_BUS_SESSION, &error));
  dbus_error_free(&error);
  if (!session) return {};
  // A session bus that goes away must not end this process.
  dbus_connection_set_exit_on_disconnect(session.get(), FALSE);
  DBusMessage* call =
      dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
  if (call == nullptr) return {};
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(
      session.get(), call, static_cast<int>(CallTimeout().count()), &error);
  dbus_message_unref(call);
  std::string address;
  const char* text = nullptr;
  // An error reply or one without a string argument leaves the address empty.
  if (reply != nullptr &&
      dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) &&
      text != nullptr) {
    address = text;
  }
  if (reply != nullptr) dbus_message_unref(reply);
  dbus_error_free(&error);
  return address;
}

// Where libatspi will connect, found the same way: the environment, then the
// X root window (where the bus launcher leaves the address), then the
// session bus.
std::string BusAddress(Display* display) {
  if (const char* address = Environment("AT_SPI_BUS_ADDRESS")) return address;
  // The root-window property is read only on X with no Wayland display set; otherwise the search
  // goes straight to the session bus.
  if (Environment("DISPLAY") != nullptr && Environment("WAYLAND_DISPLAY") == nullptr &&
      display != nullptr) {
    // Passing True does not create the atom: None means no launcher ever set it.
    Atom atom = XInternAtom(display, "AT_SPI_BUS", True);
    if (atom != None) {
      if (auto address = x11::GetProperty8(display, DefaultRootWindow(display), atom, XA_STRING)) {
        // libatspi takes this one alone, whether or not it works.
        return address->substr(0, address->find('\0'));
      }
    }
  }
  return SessionBusAddress();
}

bool Reachable(const std::string& address) {
  if (address.empty()) return false;
  DBusError error;
  dbus_error_init(&error);
  PrivateConnection bus(dbus_connection_open_private(address.c_str(), &error));
  // The address counts only if opening and registering on the bus both succeed; the connection is
  // closed again when the function returns.
  bool registered = bus && dbus_bus_register(bus.get(), &error);
  dbus_error_free(&error);
  return registered;
}

}  // namespace

std::chrono::milliseconds CallTimeout() {
  // Read once per process. Text that strtol cannot parse gives 0, and any value outside 50..60000
  // uses the default: "30" gives 250 ms, "1000" gives one second.
  static const std::chrono::milliseconds timeout = [] {
    const char* text = Environment("QUILLOCK_ATSPI_TIMEOUT_MS");
    const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    if (value < 50 || value > 60000) return kDefaultCallTimeout;
    return std::chrono::milliseconds(value);
  }();
  return timeout;
}

std::chrono::milliseconds OperationBound() {
  return CallTimeout();
}

Session& Session::Get() {
  static Session session;
  return session;
}

bool Session::Connect(_XDisplay* display) {
  if (m_state == BusState::kConnected) return true;
  const Clock::time_point now = Clock::now();
  // After a failure, calls within kRetryInterval return false without searching; kNotTried always
  // searches.
  if (m_state == BusState::kUnreachable && now - m_lastAttempt < kRetryInterval) return false;
  m_lastAttempt = now;
  // Marked unreachable before trying, so every early return below counts as a failure and starts
  // the retry pause.
  m_state = BusState::kUnreachable;
  if (!Reachable(BusAddress(display))) return false;
  // No startup grace: a program that has just appeared gets the same short
  // timeout as every other.
  ApplyTimeout(CallTimeout());
  // A result above 1 is taken as failure.
  if (atspi_init() > 1) {
    atspi_exit();  // so that a later attempt starts afresh
    return false;
  }
  m_state = BusState::kConnected;
  return true;
}

bool Session::IsAnswering(const std::string& busName) {
  if (OperationSpent()) {
    // Once the deadline has passed, no program is asked, and the operation reports itself as both
    // cut short and out of time.
    m_cutShort = m_timeUp = true;
    return false;
  }
  const bool answering = ProgramAnswering(busName);
  // A paused program marks only an operation as cut short; outside of one, nothing is noted.
  if (!answering && m_operationDepth > 0) m_cutShort = true;
  return answering;
}

bool Session::ProgramAnswering(const std::string& busName) const {
  auto it = m_unresponsiveUntil.find(busName);
  return it == m_unresponsiveUntil.end() || Clock::now() >= it->second;
}

void Session::BeginOperation() {
  // Only the outermost operation sets the deadline and takes a new number; nested ones share both.
  if (m_operationDepth++ == 0) {
    m_operationDeadline = Clock::now() + OperationBound();
    ++m_operationNumber;
  }
  // The enclosing operation's flags are saved and cleared, so each nested operation reports only
  // its own troubles; EndOperation ORs them back into the outer ones.
  m_outer.emplace_back(m_cutShort, m_timeUp);
  m_cutShort = m_timeUp = false;
}

void Session::EndOperation() {
  if (m_operationDepth == 0) return;
  --m_operationDepth;
  m_cutShort = m_outer.back().first || m_cutShort;
  m_timeUp = m_outer.back().second || m_timeUp;
  m_outer.pop_back();
  if (m_operationDepth == 0 && m_timeUp) {
    // Only outermost operations are recorded, and only the last eight, for RanOutOfTime.
    m_outOfTime.push_back(m_operationNumber);
    if (m_outOfTime.size() > 8) m_outOfTime.pop_front();
  }
}

void Session::EndOperationTime() {
  if (m_operationDepth == 0) return;
  // min only ever moves the deadline earlier, never later.
  m_operationDeadline = std::min(m_operationDeadline, Clock::now());
  m_cutShort = m_timeUp = true;
}

bool Session::RanOutOfTime(std::uint64_t number) const {
  return std::find(m_outOfTime.begin(), m_outOfTime.end(), number) != m_outOfTime.end();
}

bool Session::OperationSpent() const {
  return m_operationDepth > 0 && Clock::now() >= m_operationDeadline;
}

// Outside an operation, the plain timeout applies; with a 250 ms timeout, 90 ms left gives 90 and
// 400 ms left gives 250.
std::chrono::milliseconds Session::CallLimit() {
  if (m_operationDepth == 0) return CallTimeout();
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(m_operationDeadline - Clock::now());
  if (left.count() <= 0) {
    EndOperationTime();  // less than a millisecond left counts as none
    return std::chrono::milliseconds(0);
  }
  return std::min(left, CallTimeout());
}

void Session::ApplyTimeout(std::chrono::milliseconds timeout) {
  // The first call always applies its timeout, because m_appliedTimeout starts at 0 and that value
  // is never a valid timeout.
  if (timeout == m_appliedTimeout) return;
  m_appliedTimeout = timeout;
  atspi_set_timeout(static_cast<gint>(timeout.count()), 0);
}

void Session::NoteUnresponsive(const std::string& busName) {
  // Each note restarts the pause from now.
  m_unresponsiveUntil[busName] = Clock::now() + kUnresponsivePause;
}

CallTimer::~CallTimer() {
  const Clock::duration took = Clock::now() - m_start;
  // With a 250 ms timeout, a call given 200 ms that took 200 marks the program (2×200 ≥ 250),
  // while a call given 100 ms that took 100 does not.
  if (took >= CallTimeout() || (2 * m_limit >= CallTimeout() && took >= m_limit))
    Session::Get().NoteUnresponsive(m_busName);
}

}  // namespace quillock::platform::atspi
