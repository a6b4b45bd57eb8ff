#pragma once
// The program's side of AutoFill for the tests on a real X server: it answers
// every question with yes (the first candidate, an empty character choice),
// collects the error messages, and waits for real (the X server and the other
// programs need the time).
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "autofill/autofill_start.h"

namespace quillock::testing_x11 {

class AutoFillTestHost : public IAutoFillHost {
 public:
  bool ShowScriptMessage(const CWindowInfo&, std::u16string_view, int) override { return true; }
  std::optional<SecureString> SelectCharacters(const CWindowInfo&, std::u16string_view,
                                               int) override {
    return SecureString();
  }
  void SelectEntry(int32_t, std::u16string_view) override {}
  void ShowScriptError(std::u16string_view message) override { errors.emplace_back(message); }
  bool WaitForProcess(IExternalProcess&) override { return true; }
  bool Sleep(int milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return true;
  }
  bool ConfirmStart(const CWindowInfo&, CEntry&, bool) override { return true; }
  std::optional<std::size_t> ChooseCandidate(const CWindowInfo&,
                                             std::span<const CAutoFillCandidate>) override {
    return 0;
  }
  void ShowEntry(CEntry&) override {}
  void AfterFill() override {}
  bool IsLocked() const override { return false; }
  bool IsAutoFillEnabled() const override { return true; }

  std::vector<std::u16string> errors;
};

}  // namespace quillock::testing_x11
