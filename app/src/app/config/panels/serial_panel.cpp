/*
 * The serial panel's rows: two titled fields, then four labelled pickers.
 */
#include "app/config/panels/serial_panel.h"

#include <QFormLayout>
#include <QLabel>

namespace app {

namespace {

std::vector<Choice<std::int64_t>> numbered(std::initializer_list<std::int64_t> values)
{
    std::vector<Choice<std::int64_t>> choices;
    for (std::int64_t value : values)
        choices.push_back({value, QString::number(value)});
    return choices;
}

// A title above its field.
QWidget *titled(const QString &title, QWidget *field)
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new QLabel(title));
    layout->addWidget(field);
    return holder;
}

} // namespace

SerialPanel::SerialPanel(const PanelContext &context, QWidget *parent)
    : SettingsPage(parent),
      line_(new OptionTextField(draftField(*context.configuration, &kit::ConnectionProfile::host))),
      speed_(new OptionNumber(QStringLiteral("Speed (baud)"),
                              draftField(*context.configuration, &kit::ConnectionProfile::baud))),
      dataBits_(new ChoicePicker<std::int64_t>(numbered({5, 6, 7, 8}),
                                               context.serialOptions.field(&kit::SerialOptions::dataBits))),
      stopBits_(new ChoicePicker<std::int64_t>(numbered({1, 2}),
                                               context.serialOptions.field(&kit::SerialOptions::stopBits))),
      parity_(new EnumPicker<kit::SerialParity>(context.serialOptions.field(&kit::SerialOptions::parity))),
      flowControl_(new EnumPicker<kit::SerialFlowControl>(
          context.serialOptions.field(&kit::SerialOptions::flowControl)))
{
    QVBoxLayout *layout = column();
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(8);
    const QString lineTitle = QStringLiteral("Serial line to connect to");
    line_->setAccessibleName(lineTitle);
    layout->addWidget(titled(lineTitle, line_));
    speed_->label()->hide(); // the title above stands for it
    layout->addWidget(titled(QStringLiteral("Speed (baud)"), speed_));

    auto *pickers = new QFormLayout;
    pickers->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    const std::pair<const char *, QWidget *> rows[] = {
        {"Data bits", dataBits_},
        {"Stop bits", stopBits_},
        {"Parity", parity_},
        {"Flow control", flowControl_},
    };
    for (const auto &[title, picker] : rows)
        addLabelledRow(pickers, QString::fromUtf8(title), picker);
    layout->addLayout(pickers);
    followDraft(context.configuration);
}

} // namespace app
