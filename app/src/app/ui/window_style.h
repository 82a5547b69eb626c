/*
 * The windows' colours and the configuration window's group-box look. The system colours the
 * windows name map onto the palette here, so every window, the configuration window's tree and
 * the settings pages agree; the group-box look is a style sheet the window installs once for
 * everything inside it. Whatever is taken from a palette is taken again when the application's
 * palette changes (followPalette).
 */
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <functional>

class QGroupBox;
class QWidget;

namespace app {

// Before the first widget exists: widgets under a style sheet take their palette from their
// parents as every other widget does, so they follow an appearance switch instead of keeping the
// colours they had when the sheet was applied.
void installWindowStyle();

QColor separatorColor(const QPalette &palette);
QColor controlBackgroundColor(const QPalette &palette);
QColor tertiaryTextColor(const QPalette &palette); // faintest

// Runs `restyle` now and again each time the widget's palette changes (as it does when the
// application palette changes), for colours and style sheets that `widget` takes from its
// palette; the widget owns the follower.
void followPalette(QWidget *widget, std::function<void()> restyle);

// Sets the widget's text colour (WindowText and Text roles).
void setTextColor(QWidget *widget, const QColor &colour);

// Group boxes: a 1-point separator frame 8 below the box's top, content padded by 8, and the
// title 8 in from the left edge on the window background, covering the frame where they cross.
QString configurationGroupBoxStyle(const QPalette &palette);
// A group box with this title around the content, with no margin of its own beyond the style's.
QGroupBox *configurationGroupBox(const QString &title, QWidget *content);

} // namespace app
