/*
 * JSON coding of TerminalOptions (terminal_options.h). Reading accepts the older boolean keys
 * "forbidResizing", "controlShiftCopyPaste" and "insertCopyPaste" where the newer enumerations
 * are missing; writing uses "forbidResizing" for the forbid policy and never the other two.
 */
#include "kit/records/terminal_options.h"

namespace kit {

namespace {

// A shortcut mode, or failing that its older boolean: true was the system clipboard.
ClipboardShortcutMode readShortcutMode(const JsonObject &o, std::string_view modeKey,
                                       std::string_view legacyKey)
{
    if (auto mode = o.whenPresent<ClipboardShortcutMode>(modeKey))
        return *mode;
    return o.ifPresent<bool>(legacyKey).value_or(false) ? ClipboardShortcutMode::system
                                                        : ClipboardShortcutMode::terminal;
}

} // namespace

TerminalOptions TerminalOptions::fromJson(const Json &j, const std::string &path)
{
    JsonObject o(j, path);
    TerminalOptions t;
    o.readWhenPresent("sunkenEdge", t.sunkenEdge);
    o.readWhenPresent("textPadding", t.textPadding);
    checkTextPadding(t.textPadding);
    if (auto policy = o.whenPresent<TerminalResizePolicy>("resizePolicy"))
        t.resizePolicy = *policy;
    else if (auto forbid = o.whenPresent<bool>("forbidResizing"))
        t.setForbidResizing(*forbid);
    o.readIfPresent("initialDimensions", t.initialDimensions);
    o.readIfPresent("font", t.font);
    o.readIfPresent("flags", t.flags);
    o.readIfPresent("values", t.values);
    o.readIfPresent("colours", t.colours);
    o.readIfPresent("wordClasses", t.wordClasses);
    o.readIfPresent("remoteEncoding", t.remoteEncoding);
    o.readIfPresent("answerback", t.answerback);
    o.readIfPresent("windowTitle", t.windowTitle);
    o.readIfPresent("warnOnClose", t.warnOnClose);
    o.readWhenPresent("scrollbarOnLeft", t.scrollbarOnLeft);
    t.fullScreenScrollbar = o.whenPresent<bool>("fullScreenScrollbar");
    o.readWhenPresent("dockBounceOnBell", t.dockBounceOnBell);
    o.readWhenPresent("keepWindowOnTop", t.keepWindowOnTop);
    o.readWhenPresent("fullScreenOnOptionReturn", t.fullScreenOnOptionReturn);
    o.readWhenPresent("hideMousePointerWhileTyping", t.hideMousePointerWhileTyping);
    t.controlShiftClipboardMode = readShortcutMode(o, "controlShiftClipboardMode", "controlShiftCopyPaste");
    t.insertClipboardMode = readShortcutMode(o, "insertClipboardMode", "insertCopyPaste");
    o.readWhenPresent("mousePasteTarget", t.mousePasteTarget);
    o.readIfPresent("mousePasteName", t.mousePasteName);
    o.readIfPresent("controlShiftClipboardName", t.controlShiftClipboardName);
    o.readIfPresent("insertClipboardName", t.insertClipboardName);
    return t;
}

Json TerminalOptions::toJson() const
{
    checkTextPadding(textPadding);
    Json j = Json::object();
    if (sunkenEdge)
        j["sunkenEdge"] = true;
    if (textPadding != defaultTextPadding)
        j["textPadding"] = textPadding;
    if (resizePolicy == TerminalResizePolicy::forbid)
        j["forbidResizing"] = true;
    else if (resizePolicy != TerminalResizePolicy::resizeGrid)
        j["resizePolicy"] = encodeJson(resizePolicy);
    putIfPresent(j, "initialDimensions", initialDimensions);
    putIfPresent(j, "font", font);
    j["flags"] = encodeJson(flags);
    j["values"] = encodeJson(values);
    j["colours"] = encodeJson(colours);
    j["wordClasses"] = encodeJson(wordClasses);
    j["remoteEncoding"] = remoteEncoding;
    j["answerback"] = answerback;
    j["windowTitle"] = windowTitle;
    j["warnOnClose"] = warnOnClose;
    j["scrollbarOnLeft"] = scrollbarOnLeft;
    putIfPresent(j, "fullScreenScrollbar", fullScreenScrollbar);
    j["dockBounceOnBell"] = dockBounceOnBell;
    j["keepWindowOnTop"] = keepWindowOnTop;
    if (fullScreenOnOptionReturn)
        j["fullScreenOnOptionReturn"] = true;
    j["hideMousePointerWhileTyping"] = hideMousePointerWhileTyping;
    j["controlShiftClipboardMode"] = encodeJson(controlShiftClipboardMode);
    j["insertClipboardMode"] = encodeJson(insertClipboardMode);
    j["mousePasteTarget"] = encodeJson(mousePasteTarget);
    j["mousePasteName"] = mousePasteName;
    j["controlShiftClipboardName"] = controlShiftClipboardName;
    j["insertClipboardName"] = insertClipboardName;
    return j;
}

} // namespace kit
