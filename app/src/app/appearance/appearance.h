/*
 * The application's two appearances, light and dark: our own palettes in place of the system's
 * light and dark looks. Switching sets the application palette, which every widget follows
 * (palette-derived styles through ui/window_style.h), and repaints the windows at once so
 * the next capture shows the new look.
 */
#pragma once

#include <QPalette>

#include <optional>
#include <string_view>

namespace app {

enum class Appearance { light, dark };

// "light" or "dark" exactly; anything else names no appearance.
std::optional<Appearance> appearanceNamed(std::string_view name);
std::string_view appearanceName(Appearance appearance);

QPalette appearancePalette(Appearance appearance);

// Applies the appearance to the application, delivers the widgets' palette changes and repaints
// every visible top-level window.
void setApplicationAppearance(Appearance appearance);
// The appearance last set, light before any.
Appearance applicationAppearance();

} // namespace app
