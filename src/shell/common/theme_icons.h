#pragma once
// The pictures of the program: icons of the Oxygen theme, embedded at build
// time (resources/icons/theme-icons.txt lists them), so the program looks the
// same on every desktop. A name not embedded gives a null icon.
#include <QIcon>
#include <string_view>

namespace quillock {

// The icon `name` of the embedded theme with every size it has (16 to 48
// pixels), or a null icon when the name is not embedded.
QIcon ThemeIcon(std::string_view name);

}  // namespace quillock
