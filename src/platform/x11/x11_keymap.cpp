/*
 * Reads the XKB rule names the X server publishes on its root window and, when built with
 * xkbcommon, compiles the same keymap locally into an XkbKeymap. The XkbKeymap answers the Keymap
 * questions: which character a scan code gives at the normal, Shift or AltGr level, whether a key
 * is a letter, and what a dead key composes to. ReadDisplayKeymap runs the steps in order: it
 * opens a connection, reads the names and the current layout group, then hands both to
 * MakeXkbKeymap, which also loads a compose table for the locale. Without xkbcommon, MakeXkbKeymap
 * yields null.
 */
#include "platform/x11/x11_keymap.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unicode/utf8.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "platform/x11/x11_connection.h"

#ifdef QUILLOCK_HAVE_XKBCOMMON
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>
#endif

namespace quillock::platform {

std::optional<XkbNames> ReadXkbNames(_XDisplay* display) {
  // Passing True only looks the atom up; None means no client has ever created the atom, so no
  // names can have been published.
  const Atom property = XInternAtom(display, "_XKB_RULES_NAMES", True);
  if (property == None) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // The length is counted in 32-bit units, so up to 4096 bytes are read as STRING. Any remainder
  // reported in after is not looked at.
  if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1024, False, XA_STRING,
                         &type, &format, &count, &after, &data) != Success ||
      data == nullptr) {
    return std::nullopt;
  }
  // Five texts, each ended by a NUL.
  std::vector<std::string> parts;
  std::string current;
  // Splits the bytes at each NUL: "r NUL m NUL l NUL" gives three parts, and the resize below adds
  // empty variant and options.
  for (unsigned long i = 0; i < count; ++i) {
    if (data[i] == 0) {
      parts.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  // Keeps a last text that lacks its closing NUL.
  if (!current.empty()) parts.push_back(current);
  XFree(data);
  // The data is freed before this check, so the early return leaks nothing. A property in any
  // format other than 8 is refused.
  if (format != 8 || parts.empty()) return std::nullopt;
  // Pads missing names with empty strings and drops any beyond the fifth, so the five indexes
  // below are in range.
  parts.resize(5);
  return XkbNames{parts[0], parts[1], parts[2], parts[3], parts[4]};
}

#ifdef QUILLOCK_HAVE_XKBCOMMON

namespace {

// Linux key codes are set-1 scan codes; X adds 8.
constexpr xkb_keycode_t kKeycodeOffset = 8;

// True for the keysyms of the dead-key block from dead_grave to dead_longsolidusoverlay, which
// Translate flags as dead.
bool IsDeadKeysym(xkb_keysym_t sym) {
  return sym >= XKB_KEY_dead_grave && sym <= XKB_KEY_dead_longsolidusoverlay;
}

// Returns the first of LC_ALL, LC_CTYPE and LANG that is set and not empty, which is the POSIX
// override order. Returns "C" when none is set.
std::string EnvironmentLocale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "C";
}

// Takes over the context, keymap and compose table it is given and releases them in its
// destructor. It keeps one xkb_state per level, fixed at construction, so a lookup never changes a
// state.
class XkbKeymap : public Keymap {
 public:
  XkbKeymap(xkb_context* context, xkb_keymap* keymap, xkb_compose_table* compose, unsigned group)
      : m_context(context), m_keymap(keymap), m_compose(compose) {
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts(keymap);
    // A group the map has no layout for falls back to the first layout. Example: group 2 on
    // "us,de" (two layouts) uses "us".
    m_group = layouts == 0 || group < layouts ? group : 0;
    m_shift = ModMask(XKB_MOD_NAME_SHIFT);
    // AltGr is the third level, reached with Mod5 in the usual maps.
    m_altGr = ModMask("Mod5");
    for (auto* state : {&m_normal, &m_shifted, &m_third}) *state = xkb_state_new(keymap);
    // The three states differ only in their depressed modifiers: none, Shift, or Mod5.
    Apply(m_normal, 0);
    Apply(m_shifted, m_shift);
    Apply(m_third, m_altGr);
  }
  ~XkbKeymap() override {
    for (xkb_state* state : {m_normal, m_shifted, m_third}) xkb_state_unref(state);
    xkb_compose_table_unref(m_compose);
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
  }
  XkbKeymap(const XkbKeymap&) = delete;
  XkbKeymap& operator=(const XkbKeymap&) = delete;

  KeySymbol Translate(uint16_t scanCode, KeyLevel level) const override {
    // A map without Mod5 has no third level, so AltGr yields an empty symbol rather than the
    // normal-level one.
    if (level == KeyLevel::kAltGr && m_altGr == 0) return {};
    const xkb_keysym_t sym = Sym(scanCode, level);
    if (sym == XKB_KEY_NoSymbol) return {};
    // A dead key reports its spacing accent as the character, is flagged dead, and keeps its
    // keysym so Compose can feed it later.
    if (IsDeadKeysym(sym)) return {AccentOf(sym), true, sym};
    return {xkb_keysym_to_utf32(sym), false, sym};
  }

  bool IsLetterKey(uint16_t scanCode) const override {
    const xkb_keysym_t sym = Sym(scanCode, KeyLevel::kNormal);
    // Only the Latin a to z keysyms at the normal level count, so letters of other scripts are not
    // letter keys here.
    return sym >= XKB_KEY_a && sym <= XKB_KEY_z;
  }

  char32_t Compose(const KeySymbol& deadKey, uint16_t scanCode, KeyLevel level) const override {
    if (!deadKey.dead) return 0;
    const xkb_keysym_t sym = Sym(scanCode, level);
    return sym == XKB_KEY_NoSymbol ? 0 : ComposeSyms(deadKey.symbol, sym);
  }

 private:
  xkb_mod_mask_t ModMask(const char* name) const {
    const xkb_mod_index_t index = xkb_keymap_mod_get_index(m_keymap, name);
    // Index n becomes bit 1 << n. A name the map lacks gives 0, which Translate reads as having no
    // AltGr.
    return index == XKB_MOD_INVALID ? 0 : xkb_mod_mask_t{1} << index;
  }
  void Apply(xkb_state* state, xkb_mod_mask_t mods) const {
    // The modifiers are set as depressed, with none latched or locked, and m_group goes in as the
    // locked layout.
    xkb_state_update_mask(state, mods, 0, 0, 0, 0, m_group);
  }
  xkb_keysym_t Sym(uint16_t scanCode, KeyLevel level) const {
    xkb_state* state = level == KeyLevel::kNormal  ? m_normal
                       : level == KeyLevel::kShift ? m_shifted
                                                   : m_third;
    // X keycodes run 8 above the scan codes: scan code 30 is looked up as keycode 38.
    return xkb_state_key_get_one_sym(state, scanCode + kKeycodeOffset);
  }
  // The spacing accent of a dead key: the dead key typed twice (acute gives
  // U+00B4, where dead key and space give an apostrophe), else followed by space.
  char32_t AccentOf(xkb_keysym_t dead) const {
    const char32_t twice = ComposeSyms(dead, dead);
    return twice != 0 ? twice : ComposeSyms(dead, XKB_KEY_space);
  }
  char32_t ComposeSyms(xkb_keysym_t first, xkb_keysym_t second) const {
    if (!m_compose) return 0;
    // A fresh compose state per call keeps the lookups independent and lets the const methods use
    // it.
    xkb_compose_state* state = xkb_compose_state_new(m_compose, XKB_COMPOSE_STATE_NO_FLAGS);
    if (!state) return 0;
    xkb_compose_state_feed(state, first);
    xkb_compose_state_feed(state, second);
    char32_t result = 0;
    // Only a finished sequence counts; a sequence still in progress or cancelled leaves the result
    // at 0.
    if (xkb_compose_state_get_status(state) == XKB_COMPOSE_COMPOSED) {
      result = xkb_keysym_to_utf32(xkb_compose_state_get_one_sym(state));
      if (result == 0) {
        // A composition to a text: its one character.
        char buffer[16] = {};
        const int length = xkb_compose_state_get_utf8(state, buffer, sizeof buffer);
        int32_t at = 0;
        UChar32 c = 0;
        // The text is taken only when it fits the buffer and one U8_NEXT consumes all of it, so a
        // result of two code points gives 0.
        if (length > 0 && length < int(sizeof buffer)) U8_NEXT(buffer, at, length, c);
        if (at == length && c > 0) result = static_cast<char32_t>(c);
      }
    }
    xkb_compose_state_unref(state);
    return result;
  }

  xkb_context* m_context;
  xkb_keymap* m_keymap;
  xkb_compose_table* m_compose;
  xkb_layout_index_t m_group = 0;
  xkb_mod_mask_t m_shift = 0;
  xkb_mod_mask_t m_altGr = 0;
  xkb_state* m_normal = nullptr;
  xkb_state* m_shifted = nullptr;
  xkb_state* m_third = nullptr;
};

}  // namespace

std::unique_ptr<Keymap> MakeXkbKeymap(const XkbNames& names, unsigned group,
                                      const std::string& locale) {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!context) return nullptr;
  // A map that does not compile is reported by the null result, not on stderr.
  xkb_context_set_log_level(context, XKB_LOG_LEVEL_CRITICAL);
  const xkb_rule_names rules{names.rules.c_str(), names.model.c_str(), names.layout.c_str(),
                             names.variant.c_str(), names.options.c_str()};
  xkb_keymap* keymap = xkb_keymap_new_from_names(context, &rules, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!keymap) {
    xkb_context_unref(context);
    return nullptr;
  }
  xkb_compose_table* compose = nullptr;
  // Tries the given locale, or the environment's locale when none is given, and then en_US.UTF-8.
  // Without a compose table the keymap is still made, and ComposeSyms then answers 0.
  for (const std::string& name :
       {locale.empty() ? EnvironmentLocale() : locale, std::string("en_US.UTF-8")}) {
    compose =
        xkb_compose_table_new_from_locale(context, name.c_str(), XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (compose) break;
  }
  return std::make_unique<XkbKeymap>(context, keymap, compose, group);
}

#else

std::unique_ptr<Keymap> MakeXkbKeymap(const XkbNames&, unsigned, const std::string&) {
  return nullptr;
}

#endif

std::unique_ptr<Keymap> ReadDisplayKeymap(const std::string& displayName) {
  try {
    X11Connection connection(displayName);
    const std::optional<XkbNames> names = ReadXkbNames(connection.Display());
    if (!names) return nullptr;
    XkbStateRec state{};
    // The layout group the keyboard is in now; the first group is used when XkbGetState fails.
    const unsigned group =
        XkbGetState(connection.Display(), XkbUseCoreKbd, &state) == Success ? state.group : 0;
    // The compiled map keeps no reference to the connection, so it stays usable after the
    // connection closes at the end of this scope.
    return MakeXkbKeymap(*names, group);
  } catch (const std::runtime_error&) {
    return nullptr;
  }
}

}  // namespace quillock::platform
