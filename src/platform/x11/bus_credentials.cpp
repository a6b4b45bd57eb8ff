/*
 * Finds the user and process behind a bus name by asking the D-Bus daemon, never the program
 * itself. BusNameOwner first tries GetConnectionCredentials and reads its dictionary; when that
 * gives no method return, it falls back to two older calls, one per value. The user decides the
 * trust. A same-user result is then lowered when the process now runs as another user. Each call
 * blocks for at most the given timeout.
 */
#include "platform/x11/bus_credentials.h"

#include <dbus/dbus.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/process_owner.h"

namespace quillock::platform::atspi {
namespace {

// Drops the reference a libdbus message holds.
struct MessageUnref {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using MessagePtr = std::unique_ptr<DBusMessage, MessageUnref>;

// userId is empty when the daemon did not tell it, and the caller then gives no verdict. processId
// 0 means not known.
struct Credentials {
  std::optional<std::uint32_t> userId;
  std::uint32_t processId = 0;
};

// Sends one daemon method that takes the bus name as its only string argument and blocks until the
// reply or the timeout. Any failure, including an error reply or no answer in time, gives a null
// pointer; the error text is discarded.
MessagePtr Ask(DBusConnection* bus, const char* method, const std::string& busName,
               std::chrono::milliseconds timeout) {
  MessagePtr call(dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                               "org.freedesktop.DBus", method));
  if (!call) return nullptr;
  const char* name = busName.c_str();
  if (!dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID))
    return nullptr;
  DBusError error;
  dbus_error_init(&error);
  MessagePtr reply(dbus_connection_send_with_reply_and_block(
      bus, call.get(), static_cast<int>(timeout.count()), &error));
  dbus_error_free(&error);
  return reply;
}

// Only a reply that holds a single uint32 counts; anything else gives nothing.
std::optional<std::uint32_t> AskNumber(DBusConnection* bus, const char* method,
                                       const std::string& busName,
                                       std::chrono::milliseconds timeout) {
  MessagePtr reply = Ask(bus, method, busName, timeout);
  dbus_uint32_t value = 0;
  if (!reply ||
      !dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_UINT32, &value, DBUS_TYPE_INVALID))
    return std::nullopt;
  return value;
}

// The "UnixUserID" and "ProcessID" of GetConnectionCredentials' a{sv}.
std::optional<Credentials> ReadCredentials(DBusMessage* reply) {
  DBusMessageIter iter;
  // The reply must begin with the a{sv} array; anything else is treated as no answer.
  if (!dbus_message_iter_init(reply, &iter) ||
      dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_ARRAY)
    return std::nullopt;
  Credentials credentials;
  DBusMessageIter items;
  dbus_message_iter_recurse(&iter, &items);
  for (; dbus_message_iter_get_arg_type(&items) == DBUS_TYPE_DICT_ENTRY;
       dbus_message_iter_next(&items)) {
    DBusMessageIter entry;
    dbus_message_iter_recurse(&items, &entry);
    // Entries with a non-string key or a non-uint32 value are skipped rather than failing the
    // whole reply.
    if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING) continue;
    const char* key = nullptr;
    dbus_message_iter_get_basic(&entry, &key);
    dbus_message_iter_next(&entry);
    if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT) continue;
    DBusMessageIter variant;
    dbus_message_iter_recurse(&entry, &variant);
    if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_UINT32) continue;
    dbus_uint32_t value = 0;
    dbus_message_iter_get_basic(&variant, &value);
    const std::string_view name(key);
    if (name == "UnixUserID") credentials.userId = value;
    if (name == "ProcessID") credentials.processId = value;
  }
  // Credentials are returned even when neither key was found; the missing user is caught by
  // BusNameOwner.
  return credentials;
}

std::optional<Credentials> CredentialsOf(DBusConnection* bus, const std::string& busName,
                                         std::chrono::milliseconds timeout) {
  if (MessagePtr reply = Ask(bus, "GetConnectionCredentials", busName, timeout);
      reply && dbus_message_get_type(reply.get()) == DBUS_MESSAGE_TYPE_METHOD_RETURN) {
    return ReadCredentials(reply.get());
  }
  // A bus daemon older than GetConnectionCredentials.
  Credentials credentials;
  // Without a user there is no verdict, so the process number is not asked for.
  credentials.userId = AskNumber(bus, "GetConnectionUnixUser", busName, timeout);
  if (!credentials.userId) return std::nullopt;
  credentials.processId =
      AskNumber(bus, "GetConnectionUnixProcessID", busName, timeout).value_or(0);
  return credentials;
}

}  // namespace

WindowOwnership BusNameOwner(DBusConnection* bus, const std::string& busName,
                             std::chrono::milliseconds timeout) {
  // A null bus, an empty name or a non-positive timeout give the default ownership without any bus
  // traffic.
  if (bus == nullptr || busName.empty() || timeout.count() <= 0) return {};
  const std::optional<Credentials> credentials = CredentialsOf(bus, busName, timeout);
  if (!credentials || !credentials->userId) return {};
  // The user gives the first verdict; a process number of 0 leaves it as it is.
  WindowOwnership owner{credentials->processId, TrustOfUser(*credentials->userId)};
  // The process may have changed its user since it connected.
  if (owner.trust == OwnerTrust::kSameUser && owner.processId != 0 &&
      TrustOfProcess(owner.processId) == OwnerTrust::kOtherUser)
    owner.trust = OwnerTrust::kOtherUser;
  return owner;
}

}  // namespace quillock::platform::atspi
