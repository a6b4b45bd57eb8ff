#pragma once
// Texts and choices of AutoFill settings that the desktop program and
// quillock-cli show alike.
#include <array>
#include <cstdint>
#include <string>

namespace quillock {

// The items of the action list, in the order of the action values.
constexpr std::array<uint32_t, 4> kActionNameIds = {21401, 21402, 21403, 21404};
// The delays the page offers, in seconds.
constexpr std::array<uint32_t, 8> kDelayChoices = {1, 2, 3, 4, 5, 7, 10, 15};

// "Select entry", "Display message then start script", "Start script",
// "Start script after"; a value outside them shows as its number.
std::u16string AutoFillActionName(uint32_t action);

}  // namespace quillock
