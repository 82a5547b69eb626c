/*
 * ScrollerKnobStyle: how a terminal's scroller is drawn. Everything but the knob is the
 * application style's in the palette the scroller inherits from its window, so it follows the
 * light or dark look as every other scroll bar does; only the knob takes the colour its knob
 * style gives, which follows the terminal's background instead.
 */
#pragma once

#include <QColor>
#include <QProxyStyle>

class QScrollBar;

namespace app {

class ScrollerKnobStyle : public QProxyStyle {
public:
    // The scroller is drawn in this style from now on; the scroller owns it.
    static void install(QScrollBar &scroller);
    // The knob's colour, drawn at the scroller's next paint.
    static void setKnobColour(QScrollBar &scroller, const QColor &colour);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override;

private:
    ScrollerKnobStyle();
};

} // namespace app
