/*
 * The serial-binding rows' layout rule (binding_row_layout.h).
 */
#include "app/verification/serial/binding_row_layout.h"

#include <QWidget>

#include <cmath>

namespace app::verification {

namespace {

constexpr double minimumFieldWidth = 360;
constexpr double minimumFieldHeight = 20;
constexpr double minimumPickerWidth = 56;
constexpr double fieldToPickerGap = 8;
constexpr double tolerance = 0.25; // frames are fractional after scaling

bool near(double a, double b) { return std::abs(a - b) < tolerance; }

bool rowFits(const BindingRowFrames &row, const BindingRowFrames &first)
{
    return row.field.width() >= minimumFieldWidth && row.field.height() >= minimumFieldHeight &&
           row.picker.width() >= minimumPickerWidth && near(row.field.left(), first.field.left()) &&
           near(row.picker.right(), first.picker.right()) &&
           near(row.picker.left() - row.field.right(), fieldToPickerGap);
}

} // namespace

bool bindingRowsFit(const std::vector<BindingRowFrames> &rows)
{
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (!rowFits(rows[r], rows.front()))
            return false;
        if (r + 1 < rows.size() && rows[r].field.intersects(rows[r + 1].field))
            return false;
    }
    return true;
}

QRectF frameIn(const QWidget &widget, const QWidget &sheet)
{
    return QRectF(widget.mapTo(&sheet, QPoint(0, 0)), QSizeF(widget.size()));
}

} // namespace app::verification
