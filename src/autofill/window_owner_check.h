#pragma once
// Whose window AutoFill is about to fill. A window is filled, typed into or
// taken as a wizard's target only when the desktop names its owner as a
// process of this user (Desktop::WindowOwner, which asks the display server
// or the bus, never the window). Everything else is refused with the reason:
// another user's window, or one whose owner cannot be established.
#include <cstdint>
#include <string>

#include "platform/desktop.h"

namespace quillock {

constexpr uint32_t kMsgOwnerOtherUser = 22300;   // "window belongs to another user"
constexpr uint32_t kMsgOwnerUnknown = 22301;     // "owner unknown"
constexpr uint32_t kMsgWindowNotFilled = 22302;  // "Quillock does not fill this window: %1."
constexpr uint32_t kMsgFocusLost = 22303;        // "Typing stopped: another window became active."
constexpr uint32_t kIdLogNotFilled = 22304;      // "%1 - not filled: %2"

// The reason AutoFill must leave the window (or a control's window) alone:
// kMsgOwnerOtherUser, kMsgOwnerUnknown, or 0 when a process of this user owns
// it.
uint32_t OwnerRefusal(platform::Desktop& desktop, platform::WindowHandle window);
// "Quillock does not fill this window: <reason>." for a refusal's reason.
std::u16string RefusalMessage(uint32_t reason);

}  // namespace quillock
