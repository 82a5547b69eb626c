/*
 * The rows of the two import panels (serial device binding and path repair): one group per
 * session path of a bold title, a small dimmed detail line and the field with its button, each
 * line cut in the middle to the row's width, stacked in a scroll area at most 320 high.
 */
#pragma once

#include <string>
#include <vector>

class QScrollArea;
class QWidget;

namespace app {

// A group `width` wide: `title`, `detail` under it and then `field` beside `button`, which keeps
// its own width; the field takes the rest. The title's tooltip is its whole text, the detail's
// `detailTip`.
QWidget *importPanelRow(const std::string &title, const std::string &detail, const std::string &detailTip,
                        QWidget *field, QWidget *button, int width);

// The rows 12 apart, pinned to the top left, in a borderless vertical scroll area 24 wider than
// the rows and min(88 for each row, 320) high.
QScrollArea *importPanelRows(const std::vector<QWidget *> &rows, int width);

} // namespace app
