/*
 * The page context's bindings into the configuration state's draft and its application-wide
 * settings, and the host's size editor value.
 */
#include "app/settings/page_registry.h"

#include "app/model/configuration_state.h"
#include "app/settings/page_host.h"

namespace app {

namespace {

// A binding over one optional option record of the draft: reading gives the stored record or
// its defaults, and a write that changes nothing stores nothing.
template <typename T>
Binding<T> draftRecord(ConfigurationState &state, T (kit::ConnectionProfile::*read)() const,
                       void (kit::ConnectionProfile::*write)(T))
{
    return {
        [&state, read] { return (state.draft().*read)(); },
        [&state, read, write](const T &value) {
            if ((state.draft().*read)() == value)
                return;
            state.updateDraft([&](kit::ConnectionProfile &draft) { (draft.*write)(value); });
        },
    };
}

} // namespace

template <typename T>
Binding<T> draftField(ConfigurationState &state, T kit::ConnectionProfile::*member)
{
    return {
        [&state, member] { return state.draft().*member; },
        [&state, member](const T &value) {
            if (state.draft().*member == value)
                return;
            state.updateDraft([&](kit::ConnectionProfile &draft) { draft.*member = value; });
        },
    };
}

template Binding<std::string> draftField(ConfigurationState &, std::string kit::ConnectionProfile::*);
template Binding<std::int64_t> draftField(ConfigurationState &, std::int64_t kit::ConnectionProfile::*);

PanelContext PanelContext::of(PageHost &host)
{
    ConfigurationState &state = host.configuration();
    PanelContext context;
    context.configuration = &state;
    context.host = &host;
    context.category = state.category();
    context.kind = state.draft().kind;
    context.reconfiguring = state.isReconfiguring();
    context.terminalOptions = draftRecord(state, &kit::ConnectionProfile::terminalOptions,
                                          &kit::ConnectionProfile::setTerminalOptions);
    context.connectionOptions = draftRecord(state, &kit::ConnectionProfile::connectionOptions,
                                            &kit::ConnectionProfile::setConnectionOptions);
    context.loggingOptions = draftRecord(state, &kit::ConnectionProfile::loggingOptions,
                                         &kit::ConnectionProfile::setLoggingOptions);
    context.serialOptions =
        draftRecord(state, &kit::ConnectionProfile::serialOptions, &kit::ConnectionProfile::setSerialOptions);
    context.username = draftField(state, &kit::ConnectionProfile::username);
    context.optionAsMeta = {[&state] { return state.optionAsMeta(); },
                            [&state](const bool &on) { state.setOptionAsMeta(on); }};
    context.liveDimensions = {
        [&host] { return host.liveDimensions(); },
        [&host](const std::optional<kit::TerminalDimensions> &size) { host.setLiveDimensions(size); }};
    return context;
}

} // namespace app
