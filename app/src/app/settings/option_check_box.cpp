/*
 * The bound check boxes: filled with signals blocked, storing only what the user toggles.
 */
#include "app/settings/option_check_box.h"

#include "app/settings/setting_texts.h"

#include <QSignalBlocker>

namespace app {

OptionCheckBox::OptionCheckBox(const QString &text, Binding<bool> value, QWidget *parent)
    : WrappingCheckBox(text, parent), value_(std::move(value))
{
    refresh();
    connect(this, &QCheckBox::toggled, this, [this](bool on) { value_.set(on); });
}

void OptionCheckBox::refresh()
{
    const QSignalBlocker filling(this);
    setChecked(value_.get());
}

FlagCheckBox::FlagCheckBox(kit::TerminalFlag flag, const Binding<kit::TerminalOptions> &options,
                           QWidget *parent)
    : OptionCheckBox(modelText(kit::label(flag)),
                     options.lens<bool>([flag](const kit::TerminalOptions &o) { return o.flag(flag); },
                                        [flag](kit::TerminalOptions &o, bool on) { o.setFlag(flag, on); }),
                     parent)
{
}

} // namespace app
