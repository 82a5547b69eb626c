/*
 * The layout rule of the serial-binding panel's rows, over their frames in the sheet's
 * coordinates: usable widths, one left edge for the fields, one right edge for the Devices
 * menus, the 8-pixel gap between a field and its menu, and no two consecutive fields overlapping.
 */
#pragma once

#include <QRectF>

#include <vector>

class QWidget;

namespace app::verification {

struct BindingRowFrames {
    QRectF field;
    QRectF picker;
};

// Whether every row keeps the rule; rows are compared with the first one, fields with the next.
bool bindingRowsFit(const std::vector<BindingRowFrames> &rows);

// The widget's bounds in `sheet`'s coordinates.
QRectF frameIn(const QWidget &widget, const QWidget &sheet);

} // namespace app::verification
