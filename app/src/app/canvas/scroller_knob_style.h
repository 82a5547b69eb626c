/*
 * ScrollerKnobStyle: how a terminal's scroller is drawn. The arrows and the frame are the
 * application style's in the palette the scroller inherits from its window, so they follow the
 * light or dark look as every other scroll bar does; the groove is the terminal's background, as
 * a scroller shown over the text would be, and the knob takes the colour its knob style gives
 * for that background, so the knob always stands out from its groove.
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
    // The groove's and the knob's colours, drawn at the scroller's next paint; the scroller is
    // repainted only when one of them changes.
    static void setColours(QScrollBar &scroller, const QColor &groove, const QColor &knob);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override;

private:
    ScrollerKnobStyle();
};

} // namespace app
