/*
 * The page kit's controls over held bindings: pickers store the chosen value and show stored
 * ones without writing, flag and value controls read their labels and values from the model's
 * tables, text fields store per edit, long check-box labels wrap, and which settings each
 * protocol uses.
 */
#include "app/settings/applicable_settings.h"
#include "app/settings/choice_picker.h"
#include "app/settings/option_check_box.h"
#include "app/settings/option_text_field.h"
#include "app/settings/value_picker.h"

#include "kit/records/connection_options.h"

#include "../qt_application.h"
#include "settings_test_support.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

#include <set>

namespace {

using app_test::Counted;

QStringList entriesOf(const QComboBox &picker)
{
    QStringList entries;
    for (int i = 0; i < picker.count(); ++i)
        entries << picker.itemText(i);
    return entries;
}

TEST(SettingControls, TriStatePickerMapsItsThreeEntries)
{
    app_test::ensureApplication();
    Counted<std::optional<bool>> value{true};
    app::TriStatePicker picker(value.binding());
    EXPECT_EQ(entriesOf(picker), (QStringList{"Backend default", "Enabled", "Disabled"}));
    EXPECT_EQ(picker.currentText(), "Enabled");
    EXPECT_EQ(value.writes, 0); // filling stores nothing

    const std::pair<const char *, std::optional<bool>> cases[] = {
        {"Disabled", false}, {"Backend default", std::nullopt}, {"Enabled", true}};
    for (const auto &[text, stored] : cases) {
        picker.setCurrentIndex(picker.findText(text));
        EXPECT_EQ(value.value, stored) << text;
    }
    value.value = false; // changed elsewhere
    const int writes = value.writes;
    picker.refresh();
    EXPECT_EQ(picker.currentText(), "Disabled");
    EXPECT_EQ(value.writes, writes);
}

TEST(SettingControls, EnumPickerListsTheTableInOrder)
{
    app_test::ensureApplication();
    Counted<kit::AddressFamily> family{kit::AddressFamily::backendDefault};
    app::EnumPicker<kit::AddressFamily> families(family.binding());
    EXPECT_EQ(entriesOf(families), (QStringList{"Backend default", "IPv4", "IPv6"}));
    families.setCurrentIndex(1);
    EXPECT_EQ(family.value, kit::AddressFamily::ipv4);

    // Display names win over raw values.
    Counted<kit::AgentSource> source{kit::AgentSource::tidewell};
    app::EnumPicker<kit::AgentSource> sources(source.binding());
    EXPECT_EQ(entriesOf(sources), (QStringList{"Environment agent", "Kestrune agent"}));
    EXPECT_EQ(sources.currentIndex(), 1);
}

TEST(SettingControls, FlagsAndValuesComeFromTheModelTables)
{
    app_test::ensureApplication();
    Counted<kit::TerminalOptions> options{};
    app::FlagCheckBox wrap(kit::TerminalFlag::wrap_mode, options.binding());
    EXPECT_EQ(wrap.text(), "Auto wrap mode initially on");
    EXPECT_TRUE(wrap.isChecked()); // the flag's default
    wrap.click();
    EXPECT_FALSE(options.value.flag(kit::TerminalFlag::wrap_mode));
    EXPECT_EQ(options.writes, 1);

    app::ValuePicker echo(
        kit::TerminalValue::localecho,
        {{2, QStringLiteral("Auto")}, {0, QStringLiteral("Force on")}, {1, QStringLiteral("Force off")}},
        options.binding());
    EXPECT_EQ(app::ValuePicker::labelOf(kit::TerminalValue::localecho), "Local echo");
    EXPECT_EQ(echo.accessibleName(), "Local echo");
    EXPECT_EQ(echo.currentText(), "Auto");
    echo.setCurrentIndex(2);
    EXPECT_EQ(options.value.value(kit::TerminalValue::localecho), 1);
    EXPECT_FALSE(options.value.flag(kit::TerminalFlag::wrap_mode)); // the whole record kept

    options.value.setValue(kit::TerminalValue::localecho, 7); // stored, but no entry holds it
    echo.refresh();
    EXPECT_EQ(echo.currentIndex(), -1);
}

TEST(SettingControls, TextFieldsStoreEachEditAndEmptyMeansAbsent)
{
    app_test::ensureApplication();
    Counted<std::optional<std::string>> command{std::nullopt};
    app::OptionalTextField field(command.binding());
    EXPECT_EQ(field.placeholderText(), "Backend default");
    QTest::keyClicks(&field, QStringLiteral("ls"));
    EXPECT_EQ(command.value, "ls");
    EXPECT_EQ(command.writes, 2);
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(command.value, std::nullopt);

    // A refresh to the text already shown keeps the cursor where the user left it.
    QTest::keyClicks(&field, QStringLiteral("abc"));
    field.setCursorPosition(1);
    field.refresh();
    EXPECT_EQ(field.cursorPosition(), 1);
    command.value = "other";
    field.refresh();
    EXPECT_EQ(field.text(), "other");
}

TEST(SettingControls, ALongCheckBoxLabelWrapsToItsRowAndTogglesFromAnyLine)
{
    app_test::ensureApplication();
    Counted<bool> on{false};
    QWidget row;
    auto *layout = new QVBoxLayout(&row);
    auto *box = new app::OptionCheckBox(
        QStringLiteral("Enable VT100 line drawing even in UTF-8 mode, and a few more words"), on.binding());
    layout->addWidget(box);
    const int oneLine = box->sizeHint().height();
    ASSERT_GT(box->sizeHint().width(), 200);
    EXPECT_LE(row.minimumSizeHint().width(), 200);

    row.resize(200, row.heightForWidth(200));
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    EXPECT_LE(box->width(), 200);
    EXPECT_GE(box->height(), 2 * oneLine - 4); // the text takes more lines, not more width

    // The last line, well below where a one-line label would end.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() - 3));
    EXPECT_TRUE(on.value);
    EXPECT_TRUE(box->isChecked());
}

TEST(ApplicableSettings, FollowTheTransportTable)
{
    using K = kit::ConnectionKind;
    using S = app::ConnectionSetting;
    struct Case {
        S setting;
        std::set<K> kinds;
    };
    const std::set<K> network{K::ssh, K::raw, K::telnet, K::rlogin};
    const Case cases[] = {
        {S::addressFamily, network},
        {S::username, network},
        {S::proxy, network},
        {S::tcpOptions, network},
        {S::keepalive, {K::ssh, K::telnet}},
        {S::terminalType, {K::ssh, K::telnet, K::rlogin}},
        {S::ssh, {K::ssh}},
        {S::telnet, {K::telnet}},
        {S::rlogin, {K::rlogin}},
    };
    for (const auto &c : cases)
        for (K kind : kit::allCases<K>())
            EXPECT_EQ(app::applies(kind, c.setting), c.kinds.count(kind) > 0)
                << int(c.setting) << " for " << kit::rawValue(kind);
}

} // namespace
