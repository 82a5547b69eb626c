/*
 * The JSON form of TerminalOptions: the default member set, the members written only when they
 * differ, the older boolean keys, "when present" against "if present", text padding refusals and
 * a round trip of a record with every field changed.
 */
#include "kit/records/terminal_options.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

#include <set>

using namespace kit;
using kit_test::json;
using kit_test::profileErrorOf;

namespace {

const char *paddingError = "Text padding must be between 0 and 32 points.";

std::set<std::string> memberNames(const Json &j)
{
    std::set<std::string> names;
    for (const auto &[name, value] : j.items())
        names.insert(name);
    return names;
}

TerminalOptions decode(const char *text) { return TerminalOptions::fromJson(json(text)); }

} // namespace

TEST(TerminalOptionsJson, DefaultRecordMemberSet)
{
    Json j = TerminalOptions().toJson();
    EXPECT_EQ(memberNames(j),
              (std::set<std::string>{"flags", "values", "colours", "wordClasses", "remoteEncoding",
                                     "answerback", "windowTitle", "warnOnClose", "scrollbarOnLeft",
                                     "dockBounceOnBell", "keepWindowOnTop", "hideMousePointerWhileTyping",
                                     "controlShiftClipboardMode", "insertClipboardMode", "mousePasteTarget",
                                     "mousePasteName", "controlShiftClipboardName", "insertClipboardName"}));
    EXPECT_EQ(j["flags"], Json::object());
    EXPECT_EQ(j["colours"], Json::object());
    EXPECT_EQ(j["answerback"], "Morva");
    EXPECT_EQ(j["remoteEncoding"], "UTF-8");
    EXPECT_EQ(j["controlShiftClipboardMode"], "terminal");
    EXPECT_EQ(j["mousePasteTarget"], "system");
    EXPECT_EQ(decode("{}"), TerminalOptions());
}

TEST(TerminalOptionsJson, ConditionalMembers)
{
    TerminalOptions t;
    t.sunkenEdge = true;
    t.textPadding = 0;
    t.fullScreenOnOptionReturn = true;
    t.fullScreenScrollbar = false;
    t.initialDimensions = TerminalDimensions(132, 43);
    t.font = TerminalFont{"DejaVu Sans Mono", 13.5};
    t.colours[1] = 16777215;
    t.wordClasses[46] = 1;
    Json j = t.toJson();
    EXPECT_EQ(j["sunkenEdge"], true);
    EXPECT_EQ(j["textPadding"], 0);
    EXPECT_EQ(j["fullScreenOnOptionReturn"], true);
    EXPECT_EQ(j["fullScreenScrollbar"], false);
    EXPECT_EQ(j["initialDimensions"], json(R"({"columns": 132, "rows": 43})"));
    EXPECT_EQ(j["font"], json(R"({"name": "DejaVu Sans Mono", "size": 13.5})"));
    EXPECT_EQ(j["colours"], json(R"({"1": 16777215})"));
    EXPECT_EQ(j["wordClasses"], json(R"({"46": 1})"));
    EXPECT_FALSE(j.contains("resizePolicy"));
    EXPECT_FALSE(j.contains("controlShiftCopyPaste"));
    EXPECT_FALSE(j.contains("insertCopyPaste"));
}

TEST(TerminalOptionsJson, ResizePolicyAndItsOlderKey)
{
    struct Case {
        const char *text;
        TerminalResizePolicy policy;
    };
    const Case cases[] = {
        {R"({"forbidResizing": true})", TerminalResizePolicy::forbid},
        {R"({"forbidResizing": false})", TerminalResizePolicy::resizeGrid},
        {R"({"resizePolicy": "scaleFont", "forbidResizing": true})", TerminalResizePolicy::scaleFont},
        {R"({"resizePolicy": "scaleFontOnZoom"})", TerminalResizePolicy::scaleFontOnZoom},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decode(c.text).resizePolicy, c.policy) << c.text;

    struct Written {
        TerminalResizePolicy policy;
        const char *resizePolicy;
        bool forbidResizing;
    };
    const Written written[] = {
        {TerminalResizePolicy::resizeGrid, nullptr, false},
        {TerminalResizePolicy::forbid, nullptr, true},
        {TerminalResizePolicy::scaleFont, "scaleFont", false},
        {TerminalResizePolicy::scaleFontOnZoom, "scaleFontOnZoom", false},
    };
    for (const auto &w : written) {
        TerminalOptions t;
        t.resizePolicy = w.policy;
        Json j = t.toJson();
        EXPECT_EQ(j.value("resizePolicy", Json()), w.resizePolicy ? Json(w.resizePolicy) : Json());
        EXPECT_EQ(j.value("forbidResizing", Json()), w.forbidResizing ? Json(true) : Json());
        EXPECT_EQ(TerminalOptions::fromJson(j).resizePolicy, w.policy);
    }
}

TEST(TerminalOptionsJson, ShortcutModesAndTheirOlderKeys)
{
    struct Case {
        const char *text;
        ClipboardShortcutMode controlShift, insert;
    };
    using M = ClipboardShortcutMode;
    const Case cases[] = {
        {R"({"controlShiftCopyPaste": true})", M::system, M::terminal},
        {R"({"controlShiftCopyPaste": false, "insertCopyPaste": true})", M::terminal, M::system},
        {R"({"controlShiftCopyPaste": null})", M::terminal, M::terminal},
        {R"({"controlShiftClipboardMode": "named", "controlShiftCopyPaste": true})", M::named, M::terminal},
        {R"({"insertClipboardMode": "selection", "insertCopyPaste": true})", M::terminal, M::selection},
    };
    for (const auto &c : cases) {
        auto t = decode(c.text);
        EXPECT_EQ(t.controlShiftClipboardMode, c.controlShift) << c.text;
        EXPECT_EQ(t.insertClipboardMode, c.insert) << c.text;
    }
}

TEST(TerminalOptionsJson, PresenceRulesPerMember)
{
    // "If present" members read null as absent.
    EXPECT_TRUE(decode(R"({"warnOnClose": null})").warnOnClose);
    EXPECT_EQ(decode(R"({"answerback": null, "flags": null, "font": null})"), TerminalOptions());
    // "When present" members refuse null.
    for (const char *key :
         {"sunkenEdge", "textPadding", "resizePolicy", "scrollbarOnLeft", "fullScreenScrollbar",
          "dockBounceOnBell", "keepWindowOnTop", "fullScreenOnOptionReturn", "hideMousePointerWhileTyping",
          "controlShiftClipboardMode", "insertClipboardMode", "mousePasteTarget"}) {
        Json j = Json::object();
        j[key] = nullptr;
        EXPECT_THROW(TerminalOptions::fromJson(j), DecodingError) << key;
    }
    const char *wrong[] = {
        R"({"flags": {"scrollbar": 1}})",
        R"({"values": {"savelines": true}})",
        R"({"colours": {"one": 5}})",
        R"({"colours": {"1": -5}})",
        R"({"wordClasses": []})",
        R"({"resizePolicy": "Forbid"})",
        R"({"mousePasteTarget": "terminal"})",
        R"({"font": {"name": "x"}})",
        R"({"initialDimensions": {"columns": 80}})",
    };
    for (const char *text : wrong)
        EXPECT_THROW(decode(text), DecodingError) << text;
    EXPECT_EQ(decode(R"({"unknown": 1, "flags": {"not_an_option": true}})").flags.count("not_an_option"), 1u);
}

TEST(TerminalOptionsJson, RangeChecksWhileCoding)
{
    EXPECT_EQ(profileErrorOf([] { decode(R"({"textPadding": 33})"); }), paddingError);
    EXPECT_EQ(profileErrorOf([] { decode(R"({"textPadding": -1})"); }), paddingError);
    EXPECT_EQ(decode(R"({"textPadding": 32})").textPadding, 32);
    EXPECT_EQ(profileErrorOf([] { decode(R"({"initialDimensions": {"columns": 1, "rows": 1}})"); }),
              "TermWidth must be between 2 and 1000 columns.");
    TerminalOptions t;
    t.textPadding = 40;
    EXPECT_EQ(profileErrorOf([&] { t.toJson(); }), paddingError);
    // Decoding does not validate the rest.
    EXPECT_EQ(decode(R"({"remoteEncoding": "nonsense", "values": {"beep": 9}})").remoteEncoding, "nonsense");
}

TEST(TerminalOptionsJson, EveryFieldSurvivesARoundTrip)
{
    TerminalOptions t;
    t.sunkenEdge = true;
    t.textPadding = 9;
    t.initialDimensions = TerminalDimensions(100, 30);
    t.resizePolicy = TerminalResizePolicy::scaleFontOnZoom;
    t.font = TerminalFont{"Liberation Mono", 11};
    t.setFlag(TerminalFlag::blink_cur, true);
    t.flags["future_flag"] = false;
    t.setValue(TerminalValue::savelines, 5000);
    t.colours[21] = 0x123456;
    t.wordClasses[0] = 3;
    t.remoteEncoding = "KOI8-R";
    t.answerback = "";
    t.windowTitle = "build \u2014 logs";
    t.warnOnClose = false;
    t.scrollbarOnLeft = true;
    t.fullScreenScrollbar = true;
    t.dockBounceOnBell = true;
    t.keepWindowOnTop = true;
    t.fullScreenOnOptionReturn = true;
    t.hideMousePointerWhileTyping = true;
    t.controlShiftClipboardMode = ClipboardShortcutMode::named;
    t.insertClipboardMode = ClipboardShortcutMode::none;
    t.mousePasteTarget = MousePasteTarget::selection;
    t.mousePasteName = "a";
    t.controlShiftClipboardName = "b";
    t.insertClipboardName = "c";
    EXPECT_EQ(TerminalOptions::fromJson(t.toJson()), t);

    t.resizePolicy = TerminalResizePolicy::forbid;
    EXPECT_EQ(TerminalOptions::fromJson(t.toJson()), t);
}
