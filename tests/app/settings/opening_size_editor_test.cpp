/*
 * The size dialog driven by keys as a person would: typed text is read as it stands when
 * Return arrives, sizes out of range or not whole leave the binding with the messages shown,
 * Escape only closes, "Automatic Size" empties the binding, and the fields start from it; the
 * same keys delivered straight to an editor that was never shown.
 */
#include "app/settings/opening_size_editor.h"

#include "../qt_application.h"
#include "settings_test_support.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <tuple>

namespace {

using Size = app::OpeningSizeEditor::Size;

const QString columnsMessage = "Enter a whole number from 2 to 1,000 for columns.";
const QString rowsMessage = "Enter a whole number from 2 to 500 for rows.";

class OpeningSizeEditorTest : public ::testing::Test {
protected:
    void SetUp() override { app_test::ensureApplication(); }

    // A shown editor over `size`, with `columns` and `rows` typed over the fields' text; the
    // rows field keeps the focus, still being edited.
    std::unique_ptr<app::OpeningSizeEditor> typed(const QString &columns, const QString &rows)
    {
        auto editor = std::make_unique<app::OpeningSizeEditor>(size.binding(), false);
        editor->show();
        for (auto [field, text] :
             {std::pair{editor->columnsField(), columns}, std::pair{editor->rowsField(), rows}}) {
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, text);
        }
        return editor;
    }

    app_test::Counted<Size> size{kit::TerminalDimensions(100, 30)};
};

TEST_F(OpeningSizeEditorTest, ReturnRefusesSizesThatAreNotWholeNumbersInRange)
{
    struct Case {
        QString columns, rows, message;
    };
    const Case cases[] = {
        {"", "24", columnsMessage},     {"1", "24", columnsMessage},
        {"1001", "24", columnsMessage}, {"74.5", "24", columnsMessage},
        {"many", "24", columnsMessage}, {"74", "501", rowsMessage},
        {"74", "1", rowsMessage},       {"0", "", columnsMessage + "\n" + rowsMessage},
    };
    for (const Case &c : cases) {
        auto editor = typed(c.columns, c.rows);
        QTest::keyClick(editor->rowsField(), Qt::Key_Return);
        EXPECT_EQ(size.writes, 0) << c.columns.toStdString() << " x " << c.rows.toStdString();
        EXPECT_TRUE(editor->isVisible()) << c.columns.toStdString();
        EXPECT_EQ(editor->message()->text(), c.message) << c.columns.toStdString();
    }
}

TEST_F(OpeningSizeEditorTest, ReturnSetsTheSizeStillBeingTyped)
{
    for (const auto &[columns, rows] :
         {std::pair{"74", "19"}, std::pair{"2", "500"}, std::pair{"1000", "2"}}) {
        auto editor = typed(columns, rows);
        QTest::keyClick(editor->rowsField(), Qt::Key_Return);
        const kit::TerminalDimensions expected(QString(columns).toLongLong(), QString(rows).toLongLong());
        EXPECT_EQ(size.value, expected) << columns << " x " << rows;
        EXPECT_EQ(editor->result(), QDialog::Accepted);
        EXPECT_FALSE(editor->isVisible());
    }
}

TEST_F(OpeningSizeEditorTest, EscapeOnlyCloses)
{
    auto editor = typed("74", "19");
    QTest::keyClick(editor->rowsField(), Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), QDialog::Rejected);
    EXPECT_EQ(size.writes, 0);
    EXPECT_EQ(size.value, kit::TerminalDimensions(100, 30));
}

TEST_F(OpeningSizeEditorTest, KeysReachAnEditorThatWasNeverShown)
{
    // The fields are typed into as an editor inserts, with no key events and no focus.
    const auto entered = [this](const QString &columns, const QString &rows) {
        auto editor = std::make_unique<app::OpeningSizeEditor>(size.binding(), false);
        for (auto [field, text] :
             {std::pair{editor->columnsField(), columns}, std::pair{editor->rowsField(), rows}}) {
            field->selectAll();
            field->insert(text);
        }
        return editor;
    };
    for (const auto &[columns, rows, message] : {std::tuple{"", "24", columnsMessage},
                                                 {"1", "24", columnsMessage},
                                                 {"1001", "24", columnsMessage},
                                                 {"74.5", "24", columnsMessage},
                                                 {"many", "24", columnsMessage},
                                                 {"74", "501", rowsMessage}}) {
        auto editor = entered(columns, rows);
        EXPECT_TRUE(editor->performKeyEquivalent(Qt::Key_Return)) << columns;
        EXPECT_EQ(size.writes, 0) << columns << " x " << rows;
        EXPECT_EQ(editor->message()->text(), message) << columns << " x " << rows;
    }

    auto escaped = entered("74", "19");
    EXPECT_TRUE(escaped->performKeyEquivalent(Qt::Key_Escape));
    EXPECT_EQ(escaped->result(), QDialog::Rejected);
    EXPECT_EQ(size.writes, 0);
    EXPECT_FALSE(escaped->performKeyEquivalent(Qt::Key_Tab));
    EXPECT_EQ(size.writes, 0);

    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto editor = entered("74", "19");
        EXPECT_TRUE(editor->performKeyEquivalent(key));
        EXPECT_EQ(size.value, kit::TerminalDimensions(74, 19));
        EXPECT_EQ(editor->result(), QDialog::Accepted);
        EXPECT_FALSE(editor->isVisible());
    }
    EXPECT_EQ(size.writes, 2);
}

TEST_F(OpeningSizeEditorTest, AutomaticSizeEmptiesTheBindingWhateverTheFieldsHold)
{
    auto editor = typed("many", "");
    auto *automatic = app_test::withText<QPushButton>(editor.get(), "Automatic Size");
    ASSERT_NE(automatic, nullptr);
    automatic->click();
    EXPECT_EQ(size.value, std::nullopt);
    EXPECT_EQ(size.writes, 1);
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(OpeningSizeEditorTest, FieldsStartFromTheBindingOrTheStandardSize)
{
    app::OpeningSizeEditor stored(size.binding(), false);
    EXPECT_EQ(stored.columnsField()->text(), "100");
    EXPECT_EQ(stored.rowsField()->text(), "30");

    app_test::Counted<Size> none{std::nullopt};
    app::OpeningSizeEditor automatic(none.binding(), true);
    EXPECT_EQ(automatic.columnsField()->text(), "80");
    EXPECT_EQ(automatic.rowsField()->text(), "24");
    EXPECT_EQ(none.writes, 0);
    EXPECT_NE(automatic.windowTitle(), stored.windowTitle()); // labelled for the running terminal
}

} // namespace
