/*
 * The whole-number fields over held bindings: what each commit stores, that nothing is written
 * while typing, that text which does not parse gives way to the stored value, and that the
 * configuration window's Return helper finishes the focused field's edit.
 */
#include "app/settings/commit_editing.h"
#include "app/settings/option_number.h"

#include "../qt_application.h"
#include "settings_test_support.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cstdint>
#include <optional>

namespace {

using app_test::Counted;

void typeAndFinish(QLineEdit *field, const QString &text)
{
    field->setText(text);
    emit field->editingFinished();
}

TEST(OptionNumber, OptionalFieldCommitsOnlyWhenEditingEnds)
{
    app_test::ensureApplication();
    struct Case {
        const char *typed;
        std::optional<std::int64_t> stored;
        const char *shown;
    };
    const Case cases[] = {
        {"0", 0, "0"},
        {"", std::nullopt, ""},
        {"   ", std::nullopt, ""},
        {"x", 45, "45"}, // does not parse: the stored value stays and is shown again
        {"1,000", 45, "45"}, // grouping is refused
        {"2.5", 45, "45"},
        {" 120 ", 120, "120"},
        {"-5", -5, "-5"}, // no clamping: validation judges the range
        {"100000", 100000, "100000"},
        {"99999999999999999999", 45, "45"}, // beyond a 64-bit integer
    };
    for (const auto &c : cases) {
        Counted<std::optional<std::int64_t>> keepalive{45};
        app::OptionalIntField number(QStringLiteral("Seconds between keepalives"), keepalive.binding());
        EXPECT_EQ(number.field()->text(), "45");
        EXPECT_EQ(number.field()->placeholderText(), "Backend default");

        number.field()->setFocus();
        QTest::keyClicks(number.field(), QStringLiteral("9"));
        EXPECT_EQ(keepalive.writes, 0) << c.typed; // typing alone stores nothing
        typeAndFinish(number.field(), QString::fromUtf8(c.typed));
        EXPECT_EQ(keepalive.value, c.stored) << c.typed;
        EXPECT_EQ(number.field()->text(), QString::fromUtf8(c.shown)) << c.typed;
    }
}

TEST(OptionNumber, RequiredFieldKeepsItsValueForEmptyText)
{
    app_test::ensureApplication();
    Counted<std::int64_t> padding{4};
    app::OptionNumber number(QStringLiteral("Text padding (pt)"), padding.binding());
    EXPECT_EQ(number.label()->text(), "Text padding (pt)");
    EXPECT_TRUE(number.field()->placeholderText().isEmpty());

    typeAndFinish(number.field(), QString());
    EXPECT_EQ(padding.value, 4);
    EXPECT_EQ(number.field()->text(), "4");
    typeAndFinish(number.field(), QStringLiteral("40")); // above 32, stored unclamped
    EXPECT_EQ(padding.value, 40);

    padding.value = 7; // changed elsewhere: refresh shows it
    number.refresh();
    EXPECT_EQ(number.field()->text(), "7");
}

TEST(OptionNumber, ParsingFollowsTheLocaleWithoutGrouping)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(app::formatWholeNumber(1234567), "1234567");
    EXPECT_EQ(app::parseWholeNumber(QStringLiteral("1234567")), 1234567);
    EXPECT_EQ(app::parseWholeNumber(QStringLiteral("1.234")), std::nullopt);
    EXPECT_EQ(app::parseWholeNumber(QStringLiteral("1,5")), std::nullopt);
    QLocale::setDefault(saved);
}

TEST(CommitEditing, FinishesOnlyTheFocusedFieldInsideTheRoot)
{
    app_test::ensureApplication();
    QWidget window;
    Counted<std::optional<std::int64_t>> inside{std::nullopt};
    auto *number = new app::OptionalIntField(QStringLiteral("n"), inside.binding(), &window);
    window.show();
    window.activateWindow();
    number->field()->setFocus();
    ASSERT_TRUE(app_test::waitUntil([&] { return number->field()->hasFocus(); }, std::chrono::seconds(2)));
    number->field()->setText(QStringLiteral("12"));

    QWidget elsewhere;
    app::commitFocusedEditor(&elsewhere);
    EXPECT_EQ(inside.writes, 0);
    app::commitFocusedEditor(&window);
    EXPECT_EQ(inside.value, 12);
}

} // namespace
