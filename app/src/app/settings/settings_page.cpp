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

QFormLayout *SettingsPage::addGroup(const QString &title, bool applicable)
{
    auto *box = new QGroupBox(title);
    box->setEnabled(applicable);
    auto *rows = new QFormLayout(box);
    rows->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    column_->addWidget(box);
    return rows;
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
