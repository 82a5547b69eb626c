/*
 * TerminalOptions as a value: the option tables, the derived accessors, palette and word-class
 * lookups, the supported character sets, the font and dimension records, and validation order.
 */
#include "kit/records/terminal_options.h"

#include "kit_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kit;
using kit_test::profileErrorOf;

namespace {

const std::string clipboardNameError =
    "Enter a named clipboard of 1–128 UTF-8 bytes without control characters or leading/trailing "
    "whitespace. Names are saved as profile metadata.";
const std::string titleError =
    "Use a window title of at most 200 characters (800 UTF-8 bytes) without control characters.";

} // namespace

TEST(TerminalOptions, OptionTablesMatchTheEngineNames)
{
    auto flags = allCases<TerminalFlag>();
    ASSERT_EQ(flags.size(), 39u);
    EXPECT_EQ(rawValue(flags.front()), "wrap_mode");
    EXPECT_EQ(rawValue(flags.back()), "paste_controls");
    EXPECT_EQ(label(TerminalFlag::no_remote_resize), "Block application-requested resizing and moving");
    int on = 0;
    for (auto f : flags)
        on += defaultValue(f);
    EXPECT_EQ(on, 13); // the flags that start on

    auto values = allCases<TerminalValue>();
    ASSERT_EQ(values.size(), 14u);
    EXPECT_EQ(rawValue(values.front()), "localecho");
    EXPECT_EQ(rawValue(values.back()), "mouse_is_xterm");
    EXPECT_EQ(validRange(TerminalValue::bellovl_t).low, 100);
    EXPECT_EQ(validRange(TerminalValue::savelines).high, 100000);
    for (auto v : values)
        EXPECT_TRUE(validRange(v).contains(defaultValue(v))) << rawValue(v);
}

TEST(TerminalOptions, FlagAndValueAccessorsStoreWhatIsWritten)
{
    TerminalOptions t;
    EXPECT_TRUE(t.flag(TerminalFlag::scrollbar));
    EXPECT_FALSE(t.flag(TerminalFlag::mouseautocopy));
    EXPECT_EQ(t.value(TerminalValue::savelines), 10000);

    t.setFlag(TerminalFlag::scrollbar, true); // equal to the default, still stored
    EXPECT_EQ(t.flags, (std::map<std::string, bool>{{"scrollbar", true}}));
    EXPECT_NE(t, TerminalOptions());

    t.values["savelines"] = -4; // read back unchecked
    EXPECT_EQ(t.value(TerminalValue::savelines), -4);
}

TEST(TerminalOptions, DerivedAccessors)
{
    TerminalOptions t;
    t.resizePolicy = TerminalResizePolicy::scaleFontOnZoom;
    EXPECT_FALSE(t.forbidResizing());
    t.setForbidResizing(false);
    EXPECT_EQ(t.resizePolicy, TerminalResizePolicy::resizeGrid);
    t.setForbidResizing(true);
    EXPECT_EQ(t.resizePolicy, TerminalResizePolicy::forbid);

    t.controlShiftClipboardMode = ClipboardShortcutMode::named;
    EXPECT_FALSE(t.controlShiftCopyPaste());
    t.setControlShiftCopyPaste(true);
    EXPECT_EQ(t.controlShiftClipboardMode, ClipboardShortcutMode::system);
    t.setInsertCopyPaste(false);
    EXPECT_EQ(t.insertClipboardMode, ClipboardShortcutMode::terminal);
    EXPECT_FALSE(t.insertCopyPaste());

    EXPECT_EQ(t.mouseButtonPreset(), MouseButtonPreset::windows);
    t.values["mouse_is_xterm"] = 0;
    EXPECT_EQ(t.mouseButtonPreset(), MouseButtonPreset::compromise);
    t.values["mouse_is_xterm"] = 7;
    EXPECT_EQ(t.mouseButtonPreset(), MouseButtonPreset::windows);
    EXPECT_EQ(profileErrorOf([&] { t.validate(); }), "Action of mouse buttons must be between 0 and 2.");
    t.setMouseButtonPreset(MouseButtonPreset::xterm);
    EXPECT_EQ(t.values["mouse_is_xterm"], 1);

    t.setNumericKeypadMode(NumericKeypadMode::normal);
    EXPECT_EQ(t.flags.at("app_keypad"), false);
    EXPECT_EQ(t.flags.at("nethack_keypad"), false);
    t.setFlag(TerminalFlag::app_keypad, true);
    EXPECT_EQ(t.numericKeypadMode(), NumericKeypadMode::application);
    t.setFlag(TerminalFlag::nethack_keypad, true);
    EXPECT_EQ(t.numericKeypadMode(), NumericKeypadMode::nethack);

    EXPECT_TRUE(t.showsScrollbar(true));
    t.fullScreenScrollbar = false;
    EXPECT_FALSE(t.showsScrollbar(true));
    EXPECT_TRUE(t.showsScrollbar(false));
}

TEST(TerminalOptions, PaletteAndWordClasses)
{
    TerminalOptions t;
    ASSERT_EQ(TerminalOptions::colourNames.size(), 22u);
    EXPECT_EQ(TerminalOptions::colourNames[7], "ANSI Black Bold");
    EXPECT_EQ(t.colour(0), 0xBBBBBBu);
    EXPECT_EQ(t.colour(5), 0x00FF00u);
    EXPECT_EQ(t.colour(9), 0xFF5555u);
    EXPECT_EQ(t.colour(21), 0xFFFFFFu);
    t.colours[5] = 0xFF0000;
    EXPECT_EQ(t.colour(5), 0xFF0000u);

    struct Case {
        std::int64_t code, wordClass;
    };
    const Case defaults[] = {{-1, 0}, {0, 0},  {32, 0},  {33, 1},  {34, 2},  {45, 2}, {46, 2}, {47, 2},
                             {48, 2}, {57, 2}, {58, 1},  {64, 1},  {65, 2},  {90, 2}, {91, 1}, {95, 2},
                             {96, 1}, {97, 2}, {122, 2}, {123, 1}, {127, 1}, {200, 1}};
    for (const auto &c : defaults)
        EXPECT_EQ(t.wordClass(c.code), c.wordClass) << c.code;
    t.wordClasses[46] = 1;
    EXPECT_EQ(t.wordClass(46), 1);
}

TEST(TerminalOptions, SupportedEncodingsAreMatchedExactly)
{
    ASSERT_EQ(TerminalOptions::supportedEncodings.size(), 47u);
    EXPECT_EQ(TerminalOptions::supportedEncodings.front(), "UTF-8");
    EXPECT_EQ(TerminalOptions::supportedEncodings.back(), "DEC MCS");
    EXPECT_TRUE(isSupportedEncoding("Mac VT100"));
    EXPECT_FALSE(isSupportedEncoding("utf-8"));
    EXPECT_FALSE(isSupportedEncoding("Mac Roman (old)"));
    EXPECT_FALSE(isSupportedEncoding("ISO-8859-12"));
}

TEST(TerminalOptions, FontAndDimensions)
{
    struct FontCase {
        std::string name;
        double size;
        const char *error;
    };
    const char *sizeError = "Font size must be between 6 and 72 points.";
    const char *nameError = "Choose a font name of at most 200 UTF-8 bytes without control characters.";
    const FontCase fonts[] = {
        {"", 72, "(no error)"},
        {"DejaVu Sans Mono", 6, "(no error)"},
        {"x", 5.9, sizeError},
        {"x", 72.1, sizeError},
        {"x", std::numeric_limits<double>::infinity(), sizeError},
        {"x", std::nan(""), sizeError},
        {"bad\tname", 5, sizeError}, // size first
        {std::string(200, 'f'), 12, "(no error)"},
        {std::string(199, 'f') + "\u00e9", 12, nameError},
        {"a\u200bb", 12, nameError},
    };
    for (const auto &f : fonts)
        EXPECT_EQ(profileErrorOf([&] {
                      TerminalFont{f.name, f.size}.validate();
                  }),
                  f.error)
            << f.name.substr(0, 20) << " " << f.size;

    const char *widthError = "TermWidth must be between 2 and 1000 columns.";
    const char *heightError = "TermHeight must be between 2 and 500 rows.";
    EXPECT_EQ(profileErrorOf([] { TerminalDimensions(1, 1); }), widthError);
    EXPECT_EQ(profileErrorOf([] { TerminalDimensions(1001, 24); }), widthError);
    EXPECT_EQ(profileErrorOf([] { TerminalDimensions(80, 501); }), heightError);
    EXPECT_EQ(profileErrorOf([] { TerminalDimensions(80, 1); }), heightError);
    TerminalDimensions biggest(1000, 500);
    EXPECT_EQ(biggest.columns(), 1000);
    EXPECT_EQ(biggest.rows(), 500);
    EXPECT_NO_THROW(TerminalDimensions(2, 2));
}

TEST(TerminalOptions, ValidationChecksInOrder)
{
    using Edit = std::function<void(TerminalOptions &)>;
    struct Case {
        const char *what;
        Edit edit;
        std::string error;
    };
    const Case cases[] = {
        {"defaults", [](TerminalOptions &) {}, "(no error)"},
        {"padding 33 before a bad title",
         [](TerminalOptions &t) {
             t.textPadding = 33;
             t.windowTitle = "\t";
         },
         "Text padding must be between 0 and 32 points."},
        {"padding -1", [](TerminalOptions &t) { t.textPadding = -1; },
         "Text padding must be between 0 and 32 points."},
        {"padding 0 and 32", [](TerminalOptions &t) { t.textPadding = 32; }, "(no error)"},
        {"named paste target without a name",
         [](TerminalOptions &t) { t.mousePasteTarget = MousePasteTarget::named; }, clipboardNameError},
        {"unused name is still checked", [](TerminalOptions &t) { t.mousePasteName = "  x"; },
         clipboardNameError},
        {"named insert mode without a name",
         [](TerminalOptions &t) { t.insertClipboardMode = ClipboardShortcutMode::named; },
         clipboardNameError},
        {"name with an inner space",
         [](TerminalOptions &t) {
             t.controlShiftClipboardMode = ClipboardShortcutMode::named;
             t.controlShiftClipboardName = "work notes";
         },
         "(no error)"},
        {"name before font",
         [](TerminalOptions &t) {
             t.insertClipboardName = "x\n";
             t.font = TerminalFont{"x", 1};
         },
         clipboardNameError},
        {"font before word classes",
         [](TerminalOptions &t) {
             t.font = TerminalFont{"x", 1};
             t.wordClasses[128] = 0;
         },
         "Font size must be between 6 and 72 points."},
        {"word class key 128", [](TerminalOptions &t) { t.wordClasses[128] = 0; },
         "Word selection classes must use ASCII codes 0 to 127 and class numbers 0 to 255."},
        {"word class -1", [](TerminalOptions &t) { t.wordClasses[5] = -1; },
         "Word selection classes must use ASCII codes 0 to 127 and class numbers 0 to 255."},
        {"word class 256", [](TerminalOptions &t) { t.wordClasses[5] = 256; },
         "Word selection classes must use ASCII codes 0 to 127 and class numbers 0 to 255."},
        {"encoding in another case", [](TerminalOptions &t) { t.remoteEncoding = "utf-8"; },
         "Choose a supported remote character set in Window → Translation."},
        {"scrollback", [](TerminalOptions &t) { t.setValue(TerminalValue::savelines, 100001); },
         "Lines of scrollback must be between 0 and 100000."},
        {"first failing value in table order",
         [](TerminalOptions &t) {
             t.setValue(TerminalValue::vtmode, 5);
             t.setValue(TerminalValue::bellovl_t, 99);
         },
         "Bell interval (milliseconds) must be between 100 and 60000."},
        {"unknown value names are passed by", [](TerminalOptions &t) { t.values["nonsense"] = -9; },
         "(no error)"},
        {"colour index 22", [](TerminalOptions &t) { t.colours[22] = 0; },
         "Choose a valid RGB terminal colour."},
        {"colour above 24 bits", [](TerminalOptions &t) { t.colours[0] = 0x1000000; },
         "Choose a valid RGB terminal colour."},
        {"answerback of 1024 bytes", [](TerminalOptions &t) { t.answerback = std::string(1024, 'a'); },
         "(no error)"},
        {"answerback of 1025 bytes", [](TerminalOptions &t) { t.answerback = std::string(1025, 'a'); },
         "Answerback must be at most 1,024 UTF-8 bytes without a null character."},
        {"answerback with NUL", [](TerminalOptions &t) { t.answerback = std::string("a\0b", 3); },
         "Answerback must be at most 1,024 UTF-8 bytes without a null character."},
        {"title of 200 four-byte characters",
         [](TerminalOptions &t) {
             for (int i = 0; i < 200; ++i)
                 t.windowTitle += "\U0001F600";
         },
         "(no error)"},
        {"title of 200 characters in 801 bytes",
         [](TerminalOptions &t) {
             for (int i = 0; i < 199; ++i)
                 t.windowTitle += "\U0001F600";
             t.windowTitle += "e\u0301\u0301"; // one character of five bytes
         },
         titleError},
        {"title of 201 characters", [](TerminalOptions &t) { t.windowTitle = std::string(201, 't'); },
         titleError},
        {"title of 200 accented characters",
         [](TerminalOptions &t) {
             for (int i = 0; i < 200; ++i)
                 t.windowTitle += "e\u0301";
         },
         "(no error)"},
        {"title with a tab", [](TerminalOptions &t) { t.windowTitle = "a\tb"; }, titleError},
    };
    for (const auto &c : cases) {
        TerminalOptions t;
        c.edit(t);
        EXPECT_EQ(profileErrorOf([&] { t.validate(); }), c.error) << c.what;
    }
}
