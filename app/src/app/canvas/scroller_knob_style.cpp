/*
 * The scroller drawn in three passes (scroller_knob_style.h): the groove filled with its own
 * colour, the style's arrows and frame from the inherited palette, then the knob alone with its
 * own colour as the button colour the style draws knobs with.
 */
#include "app/canvas/scroller_knob_style.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace app {

namespace {

constexpr char grooveColourProperty[] = "grooveColour";
constexpr char knobColourProperty[] = "knobColour";

QColor colourProperty(const QWidget *widget, const char *name)
{
    return widget ? widget->property(name).value<QColor>() : QColor();
}

} // namespace

ScrollerKnobStyle::ScrollerKnobStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

void ScrollerKnobStyle::install(QScrollBar &scroller)
{
    auto *style = new ScrollerKnobStyle;
    style->setParent(&scroller);
    scroller.setStyle(style);
}

void ScrollerKnobStyle::setColours(QScrollBar &scroller, const QColor &groove, const QColor &knob)
{
    if (colourProperty(&scroller, grooveColourProperty) == groove &&
        colourProperty(&scroller, knobColourProperty) == knob)
        return;
    scroller.setProperty(grooveColourProperty, groove);
    scroller.setProperty(knobColourProperty, knob);
    scroller.update();
}

void ScrollerKnobStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                           QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    const QColor groove = colourProperty(widget, grooveColourProperty);
    const QColor knob = colourProperty(widget, knobColourProperty);
    if (control != CC_ScrollBar || !bar || !groove.isValid() || !knob.isValid()) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    if (bar->subControls & SC_ScrollBarGroove)
        painter->fillRect(subControlRect(control, bar, SC_ScrollBarGroove, widget), groove);
    QStyleOptionSlider part = *bar;
    part.subControls = bar->subControls & ~(SC_ScrollBarSlider | SC_ScrollBarGroove);
    QProxyStyle::drawComplexControl(control, &part, painter, widget);
    if (!(bar->subControls & SC_ScrollBarSlider))
        return;
    part.subControls = SC_ScrollBarSlider;
    part.palette.setColor(QPalette::Button, knob);
    QProxyStyle::drawComplexControl(control, &part, painter, widget);
}

} // namespace app
