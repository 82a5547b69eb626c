/*
 * The cursor group: the shapes the engine's cursor_type takes, and the blink flag.
 */
#include "app/settings/cursor_settings.h"

#include <QVBoxLayout>

namespace app {

CursorSettings::CursorSettings(const Binding<kit::TerminalOptions> &options, QWidget *parent)
    : QGroupBox(QStringLiteral("Cursor appearance"), parent),
      shape_(new ValuePicker(kit::TerminalValue::cursor_type,
                             {{0, QStringLiteral("Block")},
                              {1, QStringLiteral("Underline")},
                              {2, QStringLiteral("Vertical line")}},
                             options)),
      blink_(new FlagCheckBox(kit::TerminalFlag::blink_cur, options))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(shape_, 0, Qt::AlignLeft);
    layout->addWidget(blink_);
}

} // namespace app
