#pragma once
// The desktop's keyboard map under X11. The server publishes the names its
// XKB map was made from (rules, model, layout, variant, options, in the root
// window property _XKB_RULES_NAMES); xkbcommon compiles the same map from
// them, and the compose table of the user's locale tells what dead keys
// compose to. The layout group the keyboard is in decides which layout of a
// list counts.
#include <memory>
#include <optional>
#include <string>

#include "platform/keymap.h"

struct _XDisplay;

namespace quillock::platform {

struct XkbNames {
  std::string rules;
  std::string model;
  std::string layout;
  std::string variant;
  std::string options;
};

// The names the server publishes; nothing when it publishes none.
std::optional<XkbNames> ReadXkbNames(_XDisplay* display);

// A keymap compiled from names; `group` picks the layout of a list ("us,de").
// The compose table comes from `locale` (empty: the locale of the
// environment, then en_US.UTF-8). Null when xkbcommon cannot compile the map.
std::unique_ptr<Keymap> MakeXkbKeymap(const XkbNames& names, unsigned group = 0,
                                      const std::string& locale = {});

// The keymap of a display (empty name: $DISPLAY) in its current group. Null
// without a display or a published map.
std::unique_ptr<Keymap> ReadDisplayKeymap(const std::string& displayName = {});

}  // namespace quillock::platform
