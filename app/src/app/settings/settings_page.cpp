/*
 * The settings page frame: refreshing its controls, following the draft, groups and probes.
 */
#include "app/settings/settings_page.h"

#include "app/layout/grid_probe_tracker.h"
#include "app/model/configuration_state.h"

namespace app {

SettingsPage::SettingsPage(QWidget *parent) : QWidget(parent), column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
}

void SettingsPage::followDraft(ConfigurationState *state)
{
    if (state)
        connect(state, &ConfigurationState::draftChanged, this, &SettingsPage::refresh);
}

void SettingsPage::refresh()
{
    for (QWidget *child : findChildren<QWidget *>())
        if (auto *control = dynamic_cast<SettingControl *>(child))
            control->refresh();
    emit refreshed();
}

void SettingsPage::reportAs(const std::string &area, std::optional<std::string> edge)
{
    reportInto(area, std::move(edge));
    gridArea(this, area_);
}

void SettingsPage::reportInto(const std::string &area, std::optional<std::string> edge)
{
    area_ = area;
    edge_ = std::move(edge);
}

QWidget *SettingsPage::probed(QWidget *widget, const std::string &probe) const
{
    // A probe outside any area would be a report nobody can place.
    Q_ASSERT(!area_.empty());
    return gridProbe(widget, probe, area_, edge_);
}

QFormLayout *SettingsPage::addGroup(const QString &title, bool applicable)
{
    auto *box = new QGroupBox(title);
    box->setEnabled(applicable);
    auto *rows = new QFormLayout(box);
    rows->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    // A field too wide to stand beside its label goes under it.
    rows->setRowWrapPolicy(QFormLayout::WrapLongRows);
    column_->addWidget(box);
    return rows;
}

QFormLayout *SettingsPage::addProbedGroup(const std::string &probe, const QString &title, bool applicable)
{
    QFormLayout *rows = addGroup(title, applicable);
    probed(rows->parentWidget(), probe);
    return rows;
}

void SettingsPage::addProbedRow(const std::string &probe, QWidget *row)
{
    column_->addWidget(probed(row, probe));
}

void addLabelledRow(QFormLayout *group, const QString &label, QWidget *control)
{
    control->setAccessibleName(label);
    group->addRow(label, control);
}

QWidget *selfProbed(QWidget *widget, const std::string &name)
{
    gridArea(widget, name);
    return gridProbe(widget, name, name);
}

} // namespace app
