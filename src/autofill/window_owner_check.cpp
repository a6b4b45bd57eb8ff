/*
 * Maps the desktop's owner verdict for a window to a refusal message id, where 0 means allowed. A
 * missing handle and an unknown owner both refuse, and RefusalMessage inserts the reason's text
 * into the not-filled message.
 */
#include "autofill/window_owner_check.h"

#include "framework/format.h"
#include "framework/string_table.h"

namespace quillock {

uint32_t OwnerRefusal(platform::Desktop& desktop, platform::WindowHandle window) {
  if (window == platform::kNoWindow) return kMsgOwnerUnknown;
  switch (desktop.WindowOwner(window).trust) {
    case platform::OwnerTrust::kSameUser:
      return 0;
    case platform::OwnerTrust::kOtherUser:
      return kMsgOwnerOtherUser;
    case platform::OwnerTrust::kUnknown:
      break;
  }
  return kMsgOwnerUnknown;
}

std::u16string RefusalMessage(uint32_t reason) {
  return FormText(kMsgWindowNotFilled, "%s", LoadString(reason));
}

}  // namespace quillock
