#pragma once
// The layout table of the virtual keyboard: for each scan code 0..255 the
// characters of its key (normal, Shift, AltGr), and the dead keys with their
// compositions. A layout comes from the desktop's keyboard map (the system
// layout, identifier 0) or from one of the layouts compiled into the program,
// written in the text format of keyboard layout source files (".klc", UTF-16
// with byte-order mark): a SHIFTSTATE section naming the shift state of each
// character column, a LAYOUT section with one line per scan code and a
// DEADKEY section per dead key listing base and composed characters.
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace quillock {

namespace platform {
class Keymap;
}

// The characters of one key; 0 where the key gives nothing.
struct CKey {
  char16_t normal = 0;
  char16_t shifted = 0;
  char16_t altGr = 0;
  char16_t unused = 0;  // always 0
};

struct CDeadKey {
  char16_t character = 0;
  // (base, composed) in the order read.
  std::vector<std::pair<char16_t, char16_t>> compositions;
  // The composed character for the base, 0 when there is none.
  char16_t Compose(char16_t base) const;
};

// A layout the keyboard's layout button offers, in menu order.
struct OfferedLayout {
  int id;
  uint32_t nameStringId;
};

class CKeyboardLayout {
 public:
  static constexpr int kNoLayout = -1;
  static constexpr int kSystemLayout = 0;
  static constexpr int kMaxScanCode = 255;

  // "System", "English", "German", "French", "Italian", "Spanish".
  static std::span<const OfferedLayout> Offered();
  // The offered layout with that identifier, or null.
  static const OfferedLayout* FindOffered(int id);

  int Id() const { return m_id; }
  // The key of a scan code; an empty key outside 0..255.
  const CKey& Key(int scanCode) const;
  const std::vector<CDeadKey>& DeadKeys() const { return m_deadKeys; }
  const CDeadKey* FindDeadKey(char16_t character) const;

  // No characters, no dead keys, identifier -1.
  void Clear();
  // Reads layout source text; the identifier becomes `id`. Lines the reader
  // cannot use are skipped.
  void LoadText(std::u16string_view text, int id);
  // A compiled-in layout (243, 245, 247, 248, 250 or 252). False, with the
  // table left empty, when there is none.
  bool LoadResource(int id);
  // The desktop's layout; identifier 0.
  void LoadSystem(const platform::Keymap& keymap);
  // The layout an identifier names: 0 the system layout (empty without a
  // keymap), any other a compiled-in one.
  bool Load(int id, const platform::Keymap* keymap);

 private:
  CDeadKey& AddDeadKey(char16_t character);

  int m_id = kNoLayout;
  std::vector<CKey> m_keys = std::vector<CKey>(kMaxScanCode + 1);
  std::vector<CDeadKey> m_deadKeys;
};

// The text of a layout file: UTF-16 little-endian after its byte-order mark
// (big-endian and UTF-8 files are read too).
std::u16string DecodeLayoutFile(std::string_view bytes);

}  // namespace quillock
