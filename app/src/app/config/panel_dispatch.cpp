/*
 * Building the current category's panel: the draft bindings, the frames around the appearance,
 * credentials and serial panels (with their layout probes), and the unavailable notice.
 */
#include "app/config/panel_dispatch.h"

#include "app/config/layout/grid_probe_tracker.h"
#include "app/config/panels/own_panels.h"
#include "app/config/window_style.h"
#include "app/model/app_model.h"
#include "app/settings/connection_pages.h"
#include "app/settings/terminal_pages.h"
#include "app/settings/window_option_pages.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

namespace {

// A binding over one optional option record of the draft: reading gives the stored record or
// its defaults, and a write that changes nothing stores nothing.
template <typename T>
Binding<T> draftRecord(AppModel &model, T (kit::ConnectionProfile::*read)() const,
                       void (kit::ConnectionProfile::*write)(T))
{
    return {
        [&model, read] { return (model.draft().*read)(); },
        [&model, read, write](const T &value) {
            if ((model.draft().*read)() == value)
                return;
            model.updateDraft([&](kit::ConnectionProfile &draft) { (draft.*write)(value); });
        },
    };
}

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
    case ConfigurationPage::appearance:
        return gridArea(column(panel, 16), "appearance");
    case ConfigurationPage::credentials:
        return configurationGroupBox(QStringLiteral("Public-key authentication"), panel);
    case ConfigurationPage::serial: {
        QGroupBox *box = configurationGroupBox(QStringLiteral("Configure the serial line"), panel);
        gridProbe(box, "serial-controls", "serial");
        return gridArea(column(box, 0), "serial");
    }
    default:
        return panel;
    }
}

QWidget *noticeLabel()
{
    auto *label = new QLabel(QString::fromUtf8(unavailableNotice));
    label->setObjectName(QStringLiteral("unavailable-notice"));
    label->setWordWrap(true);
    setTextColor(label, secondaryTextColor(label->palette()));
    return label;
}

} // namespace

template <typename T>
Binding<T> draftField(AppModel &model, T kit::ConnectionProfile::*member)
{
    return {
        [&model, member] { return model.draft().*member; },
        [&model, member](const T &value) {
            if (model.draft().*member == value)
                return;
            model.updateDraft([&](kit::ConnectionProfile &draft) { draft.*member = value; });
        },
    };
}

template Binding<std::string> draftField(AppModel &, std::string kit::ConnectionProfile::*);
template Binding<std::int64_t> draftField(AppModel &, std::int64_t kit::ConnectionProfile::*);

PanelContext PanelContext::of(AppModel &model)
{
    PanelContext context;
    context.model = &model;
    context.category = model.category();
    context.kind = model.draft().kind;
    context.reconfiguring = model.isReconfiguring();
    context.terminalOptions = draftRecord(model, &kit::ConnectionProfile::terminalOptions,
                                          &kit::ConnectionProfile::setTerminalOptions);
    context.connectionOptions = draftRecord(model, &kit::ConnectionProfile::connectionOptions,
                                            &kit::ConnectionProfile::setConnectionOptions);
    context.loggingOptions = draftRecord(model, &kit::ConnectionProfile::loggingOptions,
                                         &kit::ConnectionProfile::setLoggingOptions);
    context.serialOptions = draftRecord(model, &kit::ConnectionProfile::serialOptions,
                                        &kit::ConnectionProfile::setSerialOptions);
    context.username = draftField(model, &kit::ConnectionProfile::username);
    context.optionAsMeta = {[&model] { return model.optionAsMeta(); },
                            [&model](const bool &on) { model.setOptionAsMeta(on); }};
    context.liveDimensions = {[&model] { return model.liveDimensions(); },
                              [&model](const std::optional<kit::TerminalDimensions> &size) {
                                  model.setLiveDimensions(size);
                              }};
    return context;
}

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
