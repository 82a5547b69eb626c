/*
 * The one set of text looks the windows share: the named text styles as pixel-sized fonts (a
 * point is a logical pixel here), plain-text labels, the one secondary colour and red text.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

#include <optional>
#include <string_view>

class QLabel;
class QWidget;

namespace app {

// The desktop's standard sizes: title 2 is 17, headline 13 and bold, body 13, callout 12,
// caption 10.
enum class TextStyle { title2, headline, body, callout, caption };

// The widget's font at the style's size, in the style's weight unless `weight` names another.
QFont styledFont(const QWidget *widget, TextStyle style, std::optional<QFont::Weight> weight = {});
// Applies the style's size and weight to the widget's font.
void setTextStyle(QWidget *widget, TextStyle style);

// A label showing UTF-8 text as it stands, never taken for markup.
QLabel *plainLabel(std::string_view text, QWidget *parent);
// A plain-text label in the style; secondary ones are dimmed.
QLabel *styledLabel(TextStyle style, bool secondary, QWidget *parent);

// The dimmed colour of secondary text.
QColor secondaryTextColor(const QPalette &palette);
// The widget's text in the secondary colour, taken again when its palette changes; red instead
// while setComplaintColour marks it.
void makeSecondary(QWidget *widget);
// Red text, or the secondary colour again.
void setComplaintColour(QWidget *widget, bool complaint);
// Red text, as an error shows.
void makeRed(QWidget *widget);

} // namespace app
