/*
 * Building the current category's panel: the frames around the appearance, credentials and
 * serial panels (with their layout probes), and the unavailable notice.
 */
#include "app/config/panel_dispatch.h"

#include "app/layout/grid_probe_tracker.h"
#include "app/config/panels/own_panels.h"
#include "app/ui/text_styles.h"
#include "app/ui/window_style.h"
#include "app/settings/connection_pages.h"
#include "app/settings/terminal_pages.h"
#include "app/settings/window_option_pages.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

namespace {

QWidget *column(QWidget *content, int spacing)
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(content);
    return holder;
}

// The frames some categories put around their panel.
QWidget *framed(ConfigurationPage page, QWidget *panel)
{
    switch (page) {
    case ConfigurationPage::appearance: return gridArea(column(panel, 16), "appearance");
    case ConfigurationPage::credentials:
        return configurationGroupBox(QStringLiteral("Public-key authentication"), panel);
    case ConfigurationPage::serial: {
        QGroupBox *box = configurationGroupBox(QStringLiteral("Configure the serial line"), panel);
        gridProbe(box, "serial-controls", "serial");
        return gridArea(column(box, 0), "serial");
    }
    default: return panel;
    }
}

QWidget *noticeLabel()
{
    auto *label = new QLabel(QString::fromUtf8(unavailableNotice));
    label->setObjectName(QStringLiteral("unavailable-notice"));
    label->setWordWrap(true);
    makeSecondary(label);
    return label;
}

} // namespace

const PageBuilders &standardPages()
{
    static const PageBuilders pages = [] {
        PageBuilders all;
        addConnectionPages(all);
        addWindowOptionPages(all);
        addOwnPanels(all);
        addTerminalPages(all);
        return all;
    }();
    return pages;
}

QWidget *buildPanel(const PanelContext &context, const PageBuilders &pages)
{
    const ConfigurationPage page = configurationPageFor(context.category);
    if (page == ConfigurationPage::session && context.reconfiguring)
        return new QWidget; // a live session's connection is not edited here
    const auto builder = pages.find(page);
    if (builder == pages.end() || !builder->second)
        return noticeLabel();
    return framed(page, builder->second(context));
}

} // namespace app
