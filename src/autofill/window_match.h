#pragma once
// Whether an AutoFill setting describes a window, and finding the window a
// setting currently describes.
#include <functional>
#include <string>

#include "autofill/window_info.h"
#include "model/records/autofill_data.h"

namespace quillock {

// Message shown by FindCurrentWindow when it is asked to complain.
constexpr uint32_t kMsgCannotFindCurrentWindow = 20089;  // "Cannot find current window."

// Every control check of the setting, in order: the control it names must be
// present in the window and its text must match the expected text
// (case-sensitive). A setting without checks passes.
bool ControlChecksPass(const CAutoFillData& setting, Desktop& desktop, WindowHandle window);

// A setting's criteria (flags and the patterns the flags ask for) decrypted
// once, to be tested against many windows. The control checks are not part
// of it.
class CMatchCriteria {
 public:
  explicit CMatchCriteria(const CAutoFillData& setting);
  // Neither AF_TITLE nor AF_CLASS: the setting matches no window.
  bool CanMatch() const { return (m_flags & (AF_TITLE | AF_CLASS)) != 0; }
  bool UsesComputerName() const { return (m_flags & AF_COMPUTER) != 0; }
  // The criteria in order (see MatchesWindow); computerName is read only
  // when the setting asks for the computer.
  bool Matches(CWindowInfo& window, std::u16string_view computerName) const;

 private:
  uint32_t m_flags;
  SecureString m_computer;
  SecureString m_title;
  SecureString m_class;
  SecureString m_application;
  SecureString m_url;
};

// The criteria of the setting against the window: at least one of AF_TITLE
// and AF_CLASS must be set; then computer name, title and class
// (case-sensitive), the application (without case: the whole path when the
// pattern holds a path separator, else the file name), the browser address,
// and unless skipControlChecks the control checks. The application and the
// address are fetched only when the earlier criteria passed.
bool MatchesWindow(const CAutoFillData& setting, CWindowInfo& window, bool skipControlChecks);

// The window the setting describes now: the previously found one when it is
// still shown and still matches, else the first matching window of a fresh
// window list. On a miss, complain (when given) gets the text of message
// kMsgCannotFindCurrentWindow to show.
WindowHandle FindCurrentWindow(Desktop& desktop, const CAutoFillData& setting,
                               WindowHandle previous, bool withControlChecks,
                               const std::function<void(const std::u16string&)>& complain = {});

}  // namespace quillock
