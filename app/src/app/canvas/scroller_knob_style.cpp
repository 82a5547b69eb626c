/*
 * The scroller drawn in two passes (scroller_knob_style.h): the style's groove, arrows and frame
 * from the inherited palette, then the knob alone with its own colour as the button colour the
 * style draws knobs with.
 */
#include "app/canvas/scroller_knob_style.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace app {

namespace {

constexpr char knobColourProperty[] = "knobColour";

} // namespace

ScrollerKnobStyle::ScrollerKnobStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

void ScrollerKnobStyle::install(QScrollBar &scroller)
{
    auto *style = new ScrollerKnobStyle;
    style->setParent(&scroller);
    scroller.setStyle(style);
}

void ScrollerKnobStyle::setKnobColour(QScrollBar &scroller, const QColor &colour)
{
    scroller.setProperty(knobColourProperty, colour);
    scroller.update();
}

void ScrollerKnobStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                           QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    const QColor knob = widget ? widget->property(knobColourProperty).value<QColor>() : QColor();
    if (control != CC_ScrollBar || !bar || !knob.isValid()) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    QStyleOptionSlider part = *bar;
    part.subControls = bar->subControls & ~SC_ScrollBarSlider;
    QProxyStyle::drawComplexControl(control, &part, painter, widget);
    if (!(bar->subControls & SC_ScrollBarSlider))
        return;
    part.subControls = SC_ScrollBarSlider;
    part.palette.setColor(QPalette::Button, knob);
    QProxyStyle::drawComplexControl(control, &part, painter, widget);
}

} // namespace app
