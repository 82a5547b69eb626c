/*
 * The page context's bindings into the model's draft and its application-wide settings.
 */
#include "app/settings/page_registry.h"

#include "app/model/app_model.h"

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

} // namespace app
