/*
 * The Colours page: colour options, then the palette with its component fields.
 */
#include "app/settings/colour_settings.h"

#include "app/settings/option_check_box.h"
#include "app/settings/value_picker.h"

#include <QHBoxLayout>

#include <cstdint>

namespace app {

namespace {

using kit::TerminalFlag;

struct Component {
    const char *label;
    int shift; // of the channel within 0x00RRGGBB
};
constexpr Component componentsOf[] = {{"Red", 16}, {"Green", 8}, {"Blue", 0}};

// One channel of the selected palette entry. Nothing shows while no entry is selected, and a
// number outside 0-255 is not stored: it would spill into the neighbouring channel.
class ColourComponentField : public OptionNumber {
public:
    ColourComponentField(const Component &component, const Binding<kit::TerminalOptions> &options,
                         std::shared_ptr<std::optional<int>> selected)
        : OptionNumber(QString::fromUtf8(component.label),
                       options.lens<std::optional<std::int64_t>>(
                           [selected, shift = component.shift](
                               const kit::TerminalOptions &o) -> std::optional<std::int64_t> {
                               if (!*selected)
                                   return std::nullopt;
                               return (o.colour(**selected) >> shift) & 0xFF;
                           },
                           [selected, shift = component.shift](kit::TerminalOptions &o,
                                                               const std::optional<std::int64_t> &v) {
                               if (!*selected || !v || *v < 0 || *v > 0xFF)
                                   return;
                               const std::uint32_t rgb = o.colour(**selected);
                               o.colours[**selected] =
                                   (rgb & ~(0xFFu << shift)) | (std::uint32_t(*v) << shift);
                           }),
                       false, nullptr)
    {
    }
};

} // namespace

ColourSettings::ColourSettings(const Binding<kit::TerminalOptions> &options, QWidget *parent)
    : SettingsPage(parent), selected_(std::make_shared<std::optional<int>>()), palette_(new QListWidget)
{
    QFormLayout *general = addGroup(QStringLiteral("Colour options"));
    for (TerminalFlag flag :
         {TerminalFlag::ansi_colour, TerminalFlag::xterm_256_colour, TerminalFlag::true_colour})
        general->addRow(new FlagCheckBox(flag, options));
    addLabelledRow(general, ValuePicker::labelOf(kit::TerminalValue::bold_style),
                   new ValuePicker(kit::TerminalValue::bold_style,
                                   {{1, QStringLiteral("Font")},
                                    {2, QStringLiteral("Colour")},
                                    {3, QStringLiteral("Font and colour")}},
                                   options));

    QFormLayout *table = addGroup(QStringLiteral("Colour table"));
    for (std::string_view name : kit::TerminalOptions::colourNames)
        palette_->addItem(modelText(name));
    palette_->setAccessibleName(QStringLiteral("Colours"));
    palette_->setSelectionMode(QAbstractItemView::SingleSelection);
    palette_->setFixedHeight(160);
    table->addRow(palette_);
    // Red, green and blue side by side, on one baseline.
    auto *channels = new QWidget;
    auto *row = new QHBoxLayout(channels);
    row->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < components_.size(); ++i) {
        components_[i] = new ColourComponentField(componentsOf[i], options, selected_);
        row->addWidget(components_[i]);
    }
    row->addStretch(1);
    table->addRow(channels);
    connect(palette_, &QListWidget::currentRowChanged, this, [this](int row) {
        *selected_ = row >= 0 ? std::optional<int>(row) : std::nullopt;
        showSelected();
    });
    showSelected();
}

void ColourSettings::showSelected()
{
    for (OptionNumber *component : components_) {
        component->setEnabled(selected_->has_value());
        component->refresh();
    }
}

} // namespace app
