/*
 * The logging, terminal, window and keyboard pages over a real model and its draft: the keypad
 * mode writes both keypad flags, "Use Alt as Meta" is the application's setting and not the
 * draft's, the local-mode pickers are fixed while a running session is reconfigured, the size
 * editor works on the draft's opening size or the live size, the logging controls, and the
 * pages' layout probes.
 */
#include "app/layout/grid_probes.h"
#include "app/config/panel_dispatch.h"
#include "app/settings/logging_settings.h"
#include "app/settings/opening_size_editor.h"
#include "app/settings/terminal_settings.h"

#include "../model/model_environment.h"
#include "../qt_application.h"
#include "settings_test_support.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <map>
#include <memory>

namespace {

using app_test::named;
using app_test::withText;
using namespace std::chrono_literals;

QString formatted(std::int64_t number) { return QString::number(number); }

class TerminalPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app_test::ensureApplication();
        model = environment.makeModel();
    }

    std::unique_ptr<QWidget> page(const std::string &category, bool reconfiguring = false)
    {
        model->setCategory(category);
        app::PanelContext context = app::PanelContext::of(*model);
        context.reconfiguring = reconfiguring;
        return std::unique_ptr<QWidget>(app::buildPanel(context));
    }
    kit::TerminalOptions options() const { return model->draft().terminalOptions(); }

    app_test::ModelEnvironment environment;
    std::unique_ptr<app::AppModel> model;
};

TEST_F(TerminalPagesTest, KeypadModeWritesBothKeypadFlags)
{
    std::unique_ptr<QWidget> shown = page("Terminal/Keyboard");
    auto *keypad = named<QComboBox>(shown.get(), "Numeric keypad mode");
    ASSERT_NE(keypad, nullptr);
    EXPECT_EQ(keypad->currentText(), "Normal");
    struct Case {
        const char *mode;
        bool application, nethack;
    };
    for (const Case &c :
         {Case{"NetHack", false, true}, Case{"Application", true, false}, Case{"Normal", false, false}}) {
        ASSERT_TRUE(app_test::choose(keypad, c.mode));
        const std::map<std::string, bool> flags = options().flags;
        ASSERT_TRUE(flags.count("app_keypad") && flags.count("nethack_keypad")) << c.mode;
        EXPECT_EQ(flags.at("app_keypad"), c.application) << c.mode;
        EXPECT_EQ(flags.at("nethack_keypad"), c.nethack) << c.mode;
    }
    // A mode set elsewhere shows in place.
    model->updateDraft([](kit::ConnectionProfile &d) {
        kit::TerminalOptions o = d.terminalOptions();
        o.setNumericKeypadMode(kit::NumericKeypadMode::application);
        d.setTerminalOptions(o);
    });
    EXPECT_EQ(keypad->currentText(), "Application");

    ASSERT_TRUE(app_test::choose(named<QComboBox>(shown.get(), "Function keys"), "VT400"));
    EXPECT_EQ(options().value(kit::TerminalValue::funky_type), 3);
    withText<QCheckBox>(shown.get(), "Use rxvt Home and End keys")->click();
    EXPECT_TRUE(options().flag(kit::TerminalFlag::rxvt_homeend));
}

TEST_F(TerminalPagesTest, AltAsMetaIsTheApplicationsSettingNotTheDrafts)
{
    std::unique_ptr<QWidget> shown = page("Terminal/Keyboard");
    auto *meta = withText<QCheckBox>(shown.get(), "Use Alt as Meta");
    ASSERT_NE(meta, nullptr);
    const bool before = model->optionAsMeta();
    EXPECT_EQ(meta->isChecked(), before);
    const kit::ConnectionProfile draft = model->draft();
    meta->click();
    EXPECT_EQ(model->optionAsMeta(), !before);
    EXPECT_EQ(model->draft(), draft);
    EXPECT_FALSE(model->draft().terminal.has_value());
}

TEST_F(TerminalPagesTest, LocalModePickersAreFixedWhileReconfiguring)
{
    for (bool reconfiguring : {false, true}) {
        std::unique_ptr<QWidget> shown = page("Terminal", reconfiguring);
        for (const char *name : {"Local echo", "Local line editing"}) {
            auto *picker = named<QComboBox>(shown.get(), name);
            ASSERT_NE(picker, nullptr) << name;
            EXPECT_EQ(picker->currentText(), "Auto") << name;
            EXPECT_EQ(picker->isEnabled(), !reconfiguring) << name;
        }
        // The rest of the page stays editable.
        EXPECT_TRUE(withText<QCheckBox>(shown.get(), "Implicit CR in every LF")->isEnabled());
    }
    std::unique_ptr<QWidget> shown = page("Terminal");
    ASSERT_TRUE(app_test::choose(named<QComboBox>(shown.get(), "Local echo"), "Force off"));
    ASSERT_TRUE(app_test::choose(named<QComboBox>(shown.get(), "Local line editing"), "Force on"));
    EXPECT_EQ(options().value(kit::TerminalValue::localecho), 1);
    EXPECT_EQ(options().value(kit::TerminalValue::localedit), 0);
    QTest::keyClicks(named<QLineEdit>(shown.get(), "Answerback to ^E"), "!");
    EXPECT_EQ(options().answerback, "Morva!");
}

TEST_F(TerminalPagesTest, WindowPageEditsTheOpeningSizeOrTheLiveOne)
{
    const kit::TerminalDimensions live(74, 19), opening(100, 40);
    for (bool reconfiguring : {true, false}) {
        const kit::TerminalDimensions &size = reconfiguring ? live : opening;
        std::unique_ptr<QWidget> shown = page("Window", reconfiguring);
        auto *summary = named<QLabel>(shown.get(), "Terminal size");
        ASSERT_NE(summary, nullptr);
        EXPECT_EQ(summary->text(), "Automatic");
        EXPECT_EQ(withText<QLabel>(shown.get(), "Choose Apply to resize this running terminal.") != nullptr,
                  reconfiguring);

        withText<QPushButton>(shown.get(), "Change Size…")->click();
        auto *editor = shown->findChild<app::OpeningSizeEditor *>();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->windowModality(), Qt::WindowModal);
        EXPECT_EQ(editor->columnsField()->text(), "80");
        editor->columnsField()->setText(formatted(size.columns()));
        editor->rowsField()->setText(formatted(size.rows()));
        editor->setSize();
        EXPECT_EQ(summary->text(),
                  QString("%1 columns × %2 rows").arg(formatted(size.columns()), formatted(size.rows())));
        EXPECT_EQ(model->liveDimensions(), live);
        if (reconfiguring)
            EXPECT_FALSE(model->draft().terminal.has_value());
        else
            EXPECT_EQ(options().initialDimensions, opening);
    }
}

TEST_F(TerminalPagesTest, WindowAndBehaviourControlsStoreTheirFields)
{
    std::unique_ptr<QWidget> window = page("Window");
    QLineEdit *lines = named<QLineEdit>(window.get(), "Lines of scrollback");
    ASSERT_NE(lines, nullptr);
    lines->setText("-1"); // unclamped: validation refuses it on Save
    emit lines->editingFinished();
    EXPECT_EQ(options().value(kit::TerminalValue::savelines), -1);
    ASSERT_TRUE(app_test::choose(named<QComboBox>(window.get(), "Scrollbar in full screen"), "Disabled"));
    EXPECT_EQ(options().fullScreenScrollbar, false);
    ASSERT_TRUE(
        app_test::choose(named<QComboBox>(window.get(), "When the window is resized"), "Forbid resizing"));
    EXPECT_EQ(options().resizePolicy, kit::TerminalResizePolicy::forbid);

    std::unique_ptr<QWidget> behaviour = page("Window/Behaviour");
    withText<QCheckBox>(behaviour.get(), "Keep window on top")->click();
    EXPECT_TRUE(options().keepWindowOnTop);
    QTest::keyClicks(named<QLineEdit>(behaviour.get(), "Window title"), "build");
    EXPECT_EQ(options().windowTitle, "build");

    std::unique_ptr<QWidget> features = page("Terminal/Features");
    ASSERT_TRUE(app_test::choose(named<QComboBox>(features.get(), "Remote title queries"), "Terminal title"));
    EXPECT_EQ(options().value(kit::TerminalValue::remote_qtitle_action), 2);
    std::unique_ptr<QWidget> bell = page("Terminal/Bell");
    ASSERT_TRUE(app_test::choose(named<QComboBox>(bell.get(), "Bell action"), "None (bell disabled)"));
    EXPECT_EQ(options().value(kit::TerminalValue::beep), 0);
    EXPECT_EQ(options().windowTitle, "build"); // the rest of the record kept
}

TEST_F(TerminalPagesTest, LoggingPageLetsAnyPathThroughAndBrowsesThroughTheModel)
{
    std::unique_ptr<QWidget> shown = page("Session/Logging");
    ASSERT_TRUE(app_test::choose(named<QComboBox>(shown.get(), "Log"), "All session output"));
    QTest::keyClicks(named<QLineEdit>(shown.get(), "Log file name"), "relative.log");
    ASSERT_TRUE(app_test::choose(named<QComboBox>(shown.get(), "When the log file exists"), "Overwrite"));
    withText<QCheckBox>(shown.get(), "Flush the log file frequently")->click();
    const kit::LoggingOptions logging = model->draft().loggingOptions();
    EXPECT_EQ(logging.mode, kit::SessionLogMode::raw);
    EXPECT_EQ(logging.path, "relative.log");
    EXPECT_EQ(logging.existingFile, kit::ExistingLogFile::overwrite);
    EXPECT_FALSE(logging.flushFrequently);
    EXPECT_TRUE(logging.includeHeader);

    int chosen = 0;
    app::LoggingSettings own(app::Binding<kit::LoggingOptions>::held({}), [&chosen] { ++chosen; });
    withText<QPushButton>(&own, "Browse…")->click();
    EXPECT_EQ(chosen, 1);
}

TEST_F(TerminalPagesTest, PagesRegisterTheirLayoutProbes)
{
    app::GridProbes::forceEnabled(true);
    struct Probe {
        const char *category, *area, *name;
    };
    const Probe probes[] = {
        {"Session/Logging", "logging", "log-file"},     {"Terminal/Keyboard", "keyboard", "mac-preference"},
        {"Terminal/Bell", "bell-settings", "overload"}, {"Window", "window-settings", "initial-size"},
        {"Window", "scrollback-settings", "settings"},  {"Window/Behaviour", "window-behaviour", "settings"},
    };
    for (const Probe &p : probes) {
        const std::string probe = std::string("probe:") + p.name, area = std::string("area:") + p.area;
        std::unique_ptr<QWidget> shown = page(p.category);
        shown->resize(500, 700);
        shown->show();
        ASSERT_TRUE(app_test::waitUntil(
            [&] {
                const auto &all = app::GridProbes::shared().probes();
                return all.count(probe) && all.count(area) && all.at(probe).area == p.area;
            },
            2s))
            << p.category << " " << p.name;
    }
    app::GridProbes::forceEnabled(std::nullopt);
}

} // namespace
