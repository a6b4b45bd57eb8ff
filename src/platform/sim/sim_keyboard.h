#pragma once
// A simulated keyboard with a US layout. Every event is recorded; with a
// SimDesktop attached, the characters the events produce are typed into its
// focused window, Tab moves the focus and Enter clicks the default button.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace quillock::platform {

class SimDesktop;

struct SimKeyEvent {
  enum class Type { kDown, kUp, kChar, kScanCode, kDelay };
  Type type = Type::kDown;
  VirtualKey key = 0;
  char32_t character = 0;
  std::uint16_t scanCode = 0;
  int milliseconds = 0;
};

class SimKeyboard : public Keyboard {
 public:
  explicit SimKeyboard(SimDesktop* desktop = nullptr);

  const std::vector<SimKeyEvent>& Events() const { return m_events; }
  void ClearEvents() { m_events.clear(); }
  // The events as one line: "+Shift +A -A -Shift 'x' scan:30 delay:500"
  // ("+" down, "-" up, characters in quotes as UTF-8).
  std::string Transcript() const;
  // The characters produced so far: printable characters, "\t" for Tab,
  // "\n" for Enter; Backspace removes the last one.
  const std::u16string& TypedText() const { return m_typed; }
  const std::set<VirtualKey>& PressedKeys() const { return m_pressed; }
  int FinishCount() const { return m_finishCount; }

  void SetToggled(VirtualKey key, bool on);
  // Changes the layout: the character is typed with another key, or (with
  // nullopt) the layout has no key for it.
  void SetMapping(char32_t character, std::optional<KeyMapping> mapping);

  // The name of a key in transcripts ("Shift", "Tab", "A", "F5", "0x2E").
  static std::string KeyName(VirtualKey key);

  void KeyDown(VirtualKey key) override;
  void KeyUp(VirtualKey key) override;
  void SendChar(char32_t character) override;
  void SendScanCode(std::uint16_t scanCode) override;
  bool IsToggled(VirtualKey key) override;
  bool IsKeyDown(VirtualKey key) override;
  std::optional<KeyMapping> MapChar(char32_t character) override;
  std::uint16_t ScanCodeOf(VirtualKey key) override;
  void Delay(int milliseconds) override;
  void Finish() override { ++m_finishCount; }

 private:
  void Produce(char32_t character);

  SimDesktop* m_desktop;
  std::vector<SimKeyEvent> m_events;
  std::u16string m_typed;
  std::set<VirtualKey> m_pressed;
  std::set<VirtualKey> m_toggled;
  std::map<char32_t, std::optional<KeyMapping>> m_layout;
  std::map<std::pair<VirtualKey, bool>, char32_t> m_keyChars;  // (key, shift) -> character
  int m_finishCount = 0;
};

}  // namespace quillock::platform
