/*
 * The text pieces the import review sheets are made of besides the shared text styles
 * (ui/text_styles.h): read-only text areas (a host, a name or a notice is never taken for
 * markup), the fixed-pitch face keys are shown in, escaped tool tips and the rows' layout probes.
 */
#pragma once

#include "app/ui/text_styles.h"

#include <QFont>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace app {

// The style's size (none: the widget's own) in the fixed-pitch face the sheets show keys in.
QFont monospacedFontOf(const QWidget *widget, std::optional<TextStyle> style);
// Read-only, selectable text `height` high, scrolling vertically with its scroll bar shown.
QPlainTextEdit *scrollingText(const std::string &text, const QFont &font, int height, QWidget *parent);
// The decoder's notices, one a line, in the caption font, 64 high.
QPlainTextEdit *noticesText(const std::vector<std::string> &notices, QWidget *parent);
// The sheet's one column, `inset` from every side with 12 between rows, its content registered
// as the layout area `area`.
QVBoxLayout *sheetColumn(QDialog *sheet, const std::string &area, int inset);
// The export's name on one line in the secondary look, cut in the middle to `width`, whole as
// its tool tip.
QLabel *sourceLabel(const std::string &name, int width, QWidget *parent);

// Flexible space, then Cancel (which rejects the sheet, as Escape does) and the default button.
struct SheetActions {
    QWidget *row = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *confirm = nullptr;
};
SheetActions sheetActions(QDialog *sheet, const QString &confirmTitle);

// Registers `row` as the probe `name` of `area`, at the area's leading edge unless told otherwise.
QWidget *probed(QWidget *row, const std::string &name, const std::string &area, bool leadingEdge = true);

} // namespace app
