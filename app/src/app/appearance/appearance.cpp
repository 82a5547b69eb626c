/*
 * The light and dark palettes and the switch between them. The colours follow the two looks of
 * the original platform closely enough that captures of both read the same.
 */
#include "app/appearance/appearance.h"

#include <QApplication>
#include <QColor>
#include <QWidget>

namespace app {

namespace {

Appearance current = Appearance::light;

struct PaletteColours {
    QColor window, windowText, base, alternateBase, text, button, buttonText, highlight, highlightedText,
        light, midlight, mid, dark, shadow, placeholder, disabledText, link, toolTipBase, toolTipText;
};

const PaletteColours lightColours{
    QColor(0xec, 0xec, 0xec), QColor(0x00, 0x00, 0x00), QColor(0xff, 0xff, 0xff), QColor(0xf4, 0xf5, 0xf5),
    QColor(0x00, 0x00, 0x00), QColor(0xfb, 0xfb, 0xfb), QColor(0x00, 0x00, 0x00), QColor(0x00, 0x64, 0xe1),
    QColor(0xff, 0xff, 0xff), QColor(0xff, 0xff, 0xff), QColor(0xf5, 0xf5, 0xf5), QColor(0xc8, 0xc8, 0xc8),
    QColor(0x9f, 0x9f, 0x9f), QColor(0x76, 0x76, 0x76), QColor(0x80, 0x80, 0x80), QColor(0x83, 0x83, 0x83),
    QColor(0x00, 0x68, 0xda), QColor(0xff, 0xff, 0xe1), QColor(0x00, 0x00, 0x00)};

const PaletteColours darkColours{
    QColor(0x32, 0x32, 0x32), QColor(0xdf, 0xdf, 0xdf), QColor(0x1e, 0x1e, 0x1e), QColor(0x2a, 0x2a, 0x2a),
    QColor(0xdf, 0xdf, 0xdf), QColor(0x40, 0x40, 0x40), QColor(0xdf, 0xdf, 0xdf), QColor(0x1a, 0x6c, 0xd8),
    QColor(0xff, 0xff, 0xff), QColor(0x5c, 0x5c, 0x5c), QColor(0x48, 0x48, 0x48), QColor(0x55, 0x55, 0x55),
    QColor(0x24, 0x24, 0x24), QColor(0x10, 0x10, 0x10), QColor(0xa8, 0xa8, 0xa8), QColor(0xa0, 0xa0, 0xa0),
    QColor(0x41, 0x9c, 0xff), QColor(0x4a, 0x4a, 0x4a), QColor(0xdf, 0xdf, 0xdf)};

} // namespace

std::optional<Appearance> appearanceNamed(std::string_view name)
{
    if (name == "light")
        return Appearance::light;
    if (name == "dark")
        return Appearance::dark;
    return std::nullopt;
}

std::string_view appearanceName(Appearance appearance)
{
    return appearance == Appearance::dark ? "dark" : "light";
}

QPalette appearancePalette(Appearance appearance)
{
    const PaletteColours &c = appearance == Appearance::dark ? darkColours : lightColours;
    QPalette palette(c.button, c.window);
    const struct {
        QPalette::ColorRole role;
        QColor colour;
    } roles[] = {
        {QPalette::Window, c.window},
        {QPalette::WindowText, c.windowText},
        {QPalette::Base, c.base},
        {QPalette::AlternateBase, c.alternateBase},
        {QPalette::Text, c.text},
        {QPalette::Button, c.button},
        {QPalette::ButtonText, c.buttonText},
        {QPalette::Highlight, c.highlight},
        {QPalette::HighlightedText, c.highlightedText},
        {QPalette::Light, c.light},
        {QPalette::Midlight, c.midlight},
        {QPalette::Mid, c.mid},
        {QPalette::Dark, c.dark},
        {QPalette::Shadow, c.shadow},
        {QPalette::PlaceholderText, c.placeholder},
        {QPalette::Link, c.link},
        {QPalette::ToolTipBase, c.toolTipBase},
        {QPalette::ToolTipText, c.toolTipText},
        {QPalette::BrightText, c.highlightedText},
    };
    for (const auto &[role, colour] : roles)
        palette.setColor(role, colour);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, c.disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Button, c.window);
    return palette;
}

void setApplicationAppearance(Appearance appearance)
{
    current = appearance;
    QApplication::setPalette(appearancePalette(appearance));
    // Qt posts the widgets' palette changes; deliver them, then draw, so that whatever is captured
    // next already has the new look.
    QCoreApplication::sendPostedEvents();
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->repaint();
}

Appearance applicationAppearance() { return current; }

} // namespace app
