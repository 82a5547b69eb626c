/*
 * The Window pages over the terminal options of a real model's draft: the selection page's
 * mouse preset and switches, the translation pickers, the clipboard sections and word classes of
 * the copy page, and the colour page's palette channels and options.
 */
#include "app/config/panel_dispatch.h"
#include "app/settings/colour_settings.h"
#include "app/settings/setting_texts.h"
#include "app/settings/word_class_editor.h"

#include "../model/model_environment.h"
#include "../qt_application.h"
#include "settings_test_support.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

using app_test::named;
using kit::TerminalFlag;

class WindowOptionPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app_test::ensureApplication();
        model = environment.makeModel();
    }

    std::unique_ptr<QWidget> page(const std::string &category)
    {
        model->setCategory(category);
        return std::unique_ptr<QWidget>(app::buildPanel(app::PanelContext::of(*model)));
    }
    kit::TerminalOptions options() const { return model->draft().terminalOptions(); }
    void storeOptions(const std::function<void(kit::TerminalOptions &)> &change)
    {
        model->updateDraft([&](kit::ConnectionProfile &d) {
            kit::TerminalOptions o = d.terminalOptions();
            change(o);
            d.setTerminalOptions(o);
        });
    }
    static QCheckBox *box(const QWidget *root, TerminalFlag flag)
    {
        for (auto *b : root->findChildren<QCheckBox *>())
            if (b->text() == app::modelText(kit::label(flag)))
                return b;
        return nullptr;
    }

    app_test::ModelEnvironment environment;
    std::unique_ptr<app::AppModel> model;
};

TEST_F(WindowOptionPagesTest, MousePresetShowsWhatAStoredValueReadsAsAndWritesOnlyAChoice)
{
    storeOptions([](kit::TerminalOptions &o) { o.values["mouse_is_xterm"] = 7; });
    std::unique_ptr<QWidget> shown = page("Window/Selection");
    auto *preset = named<QComboBox>(shown.get(), "Action of mouse buttons");
    ASSERT_NE(preset, nullptr);
    QStringList texts;
    for (int i = 0; i < preset->count(); ++i)
        texts << preset->itemText(i);
    EXPECT_EQ(texts, (QStringList{"Windows", "Compromise", "xterm"}));
    EXPECT_EQ(preset->currentText(), "Windows");
    EXPECT_EQ(options().values.at("mouse_is_xterm"), 7); // showing wrote nothing

    ASSERT_TRUE(app_test::choose(preset, "xterm"));
    EXPECT_EQ(options().values.at("mouse_is_xterm"), 1);
    ASSERT_TRUE(app_test::choose(preset, "Windows"));
    EXPECT_EQ(options().values.at("mouse_is_xterm"), 2);
}

TEST_F(WindowOptionPagesTest, SelectionSwitchesStoreTheirFlagsAndFollowTheDraft)
{
    std::unique_ptr<QWidget> shown = page("Window/Selection");
    for (TerminalFlag flag : {TerminalFlag::rect_select, TerminalFlag::mouse_override,
                              TerminalFlag::mouseautocopy, TerminalFlag::paste_controls}) {
        QCheckBox *b = box(shown.get(), flag);
        ASSERT_NE(b, nullptr) << kit::rawValue(flag);
        const bool before = options().flag(flag);
        EXPECT_EQ(b->isChecked(), before) << kit::rawValue(flag);
        b->click();
        EXPECT_EQ(options().flag(flag), !before) << kit::rawValue(flag);
        storeOptions([flag, before](kit::TerminalOptions &o) { o.setFlag(flag, before); });
        EXPECT_EQ(b->isChecked(), before) << kit::rawValue(flag); // refreshed in place
    }
}

TEST_F(WindowOptionPagesTest, TranslationOffersEveryEncodingAndStoresTheChosenOne)
{
    std::unique_ptr<QWidget> shown = page("Window/Translation");
    auto *encoding = named<QComboBox>(shown.get(), "Remote character set");
    ASSERT_NE(encoding, nullptr);
    ASSERT_EQ(encoding->count(), 47);
    EXPECT_EQ(encoding->itemText(0), "UTF-8");
    EXPECT_EQ(encoding->itemText(46), app::modelText(kit::TerminalOptions::supportedEncodings[46]));
    EXPECT_EQ(encoding->currentText(), "UTF-8");

    ASSERT_TRUE(app_test::choose(encoding, "CP1252"));
    auto *lines = named<QComboBox>(shown.get(), "Line drawing");
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->currentText(), "Unicode");
    ASSERT_TRUE(app_test::choose(lines, "Plain characters"));
    for (TerminalFlag flag : {TerminalFlag::utf8linedraw, TerminalFlag::cjk_ambig_wide, TerminalFlag::rawcnp})
        box(shown.get(), flag)->click();
    const kit::TerminalOptions o = options();
    EXPECT_EQ(o.remoteEncoding, "CP1252");
    EXPECT_EQ(o.value(kit::TerminalValue::vtmode), 3);
    EXPECT_FALSE(o.flag(TerminalFlag::utf8linedraw)); // on by default, as the terminal type has it
    EXPECT_TRUE(o.flag(TerminalFlag::cjk_ambig_wide));
    EXPECT_TRUE(o.flag(TerminalFlag::rawcnp));

    // A name the list lacks shows no entry and stays as stored.
    storeOptions([](kit::TerminalOptions &t) { t.remoteEncoding = "EBCDIC"; });
    EXPECT_EQ(encoding->currentIndex(), -1);
    EXPECT_EQ(options().remoteEncoding, "EBCDIC");
}

TEST_F(WindowOptionPagesTest, ClipboardSectionsComeInOrderAndBlankNamesAreLeftToValidation)
{
    std::unique_ptr<QWidget> shown = page("Window/Selection/Copy");
    QStringList fields;
    for (auto *field : shown->findChildren<QLineEdit *>())
        if (field->accessibleName().endsWith("(app only)"))
            fields << field->accessibleName();
    EXPECT_EQ(fields,
              (QStringList{"Mouse name (app only)", "C/V name (app only)", "Insert name (app only)"}));
    auto *mouse = named<QComboBox>(shown.get(), "Paste target");
    auto *chord = named<QComboBox>(shown.get(), "C/V mode");
    ASSERT_TRUE(mouse && chord && named<QComboBox>(shown.get(), "Insert mode"));
    EXPECT_EQ(mouse->currentText(), "System clipboard");
    EXPECT_EQ(chord->currentText(), "Send to terminal");

    ASSERT_TRUE(app_test::choose(chord, "Named clipboard"));
    EXPECT_EQ(options().controlShiftClipboardMode, kit::ClipboardShortcutMode::named);
    EXPECT_EQ(options().controlShiftClipboardName, "");
    EXPECT_ANY_THROW(options().validate());
    QTest::keyClicks(named<QLineEdit>(shown.get(), "C/V name (app only)"), QStringLiteral("notes"));
    EXPECT_EQ(options().controlShiftClipboardName, "notes");
    EXPECT_NO_THROW(options().validate());

    ASSERT_TRUE(app_test::choose(mouse, "Selection clipboard"));
    QTest::keyClicks(named<QLineEdit>(shown.get(), "Insert name (app only)"), QStringLiteral("x"));
    EXPECT_EQ(options().mousePasteTarget, kit::MousePasteTarget::selection);
    EXPECT_EQ(options().insertClipboardName, "x");
    EXPECT_EQ(options().mousePasteName, "");
}

TEST_F(WindowOptionPagesTest, SetAssignsTheClassToTheSelectedCodesOnly)
{
    std::unique_ptr<QWidget> shown = page("Window/Selection/Copy");
    auto *editor = shown->findChild<app::WordClassEditor *>();
    ASSERT_NE(editor, nullptr);
    QTableWidget *table = editor->table();
    ASSERT_EQ(table->rowCount(), 128);
    EXPECT_EQ(table->item('A', 1)->text(), "A");
    EXPECT_EQ(table->item(65, 2)->text(), "2");
    EXPECT_TRUE(table->selectedItems().isEmpty()); // view state starts empty
    EXPECT_FALSE(editor->setButton()->isEnabled());

    table->selectRow('A');
    editor->classField()->setText(QStringLiteral("x"));
    EXPECT_FALSE(editor->setButton()->isEnabled()); // no class to assign
    editor->classField()->setText(QStringLiteral("7"));
    ASSERT_TRUE(editor->setButton()->isEnabled());
    editor->setButton()->click();
    EXPECT_EQ(options().wordClasses, (std::map<std::int64_t, std::int64_t>{{65, 7}}));
    EXPECT_EQ(table->item(65, 2)->text(), "7");

    // Several codes at once; the others keep what they had.
    table->clearSelection();
    table->setRangeSelected(QTableWidgetSelectionRange(48, 0, 50, 2), true);
    editor->classField()->setText(QStringLiteral("3"));
    editor->setButton()->click();
    EXPECT_EQ(options().wordClasses,
              (std::map<std::int64_t, std::int64_t>{{48, 3}, {49, 3}, {50, 3}, {65, 7}}));

    // A fresh page starts without a selection or a class.
    std::unique_ptr<QWidget> again = page("Window/Selection/Copy");
    auto *fresh = again->findChild<app::WordClassEditor *>();
    EXPECT_TRUE(fresh->table()->selectedItems().isEmpty());
    EXPECT_TRUE(fresh->classField()->text().isEmpty());
    EXPECT_EQ(fresh->table()->item(65, 2)->text(), "7");
}

TEST_F(WindowOptionPagesTest, ColourFieldsEditTheSelectedEntryWithinOneChannel)
{
    std::unique_ptr<QWidget> shown = page("Window/Colours");
    auto *colours = qobject_cast<app::ColourSettings *>(shown.get());
    ASSERT_NE(colours, nullptr);
    ASSERT_EQ(colours->palette()->count(), 22);
    EXPECT_EQ(colours->palette()->item(8)->text(), "ANSI Red");
    auto *red = named<QLineEdit>(shown.get(), "Red");
    auto *green = named<QLineEdit>(shown.get(), "Green");
    auto *blue = named<QLineEdit>(shown.get(), "Blue");
    ASSERT_TRUE(red && green && blue);
    for (QLineEdit *field : {red, green, blue}) { // nothing selected yet
        EXPECT_FALSE(field->isEnabled());
        EXPECT_TRUE(field->text().isEmpty());
    }

    colours->palette()->setCurrentRow(8); // ANSI Red, 0xBB0000 by default
    EXPECT_TRUE(red->isEnabled());
    EXPECT_EQ(red->text(), "187");
    EXPECT_EQ(green->text(), "0");
    EXPECT_FALSE(model->draft().terminal.has_value());

    const struct {
        QLineEdit *field;
        const char *typed;
        std::uint32_t stored;
        const char *shown;
    } edits[] = {
        {green, "16", 0xBB1000, "16"}, {blue, "255", 0xBB10FF, "255"},
        {red, "256", 0xBB10FF, "187"}, // out of range: kept, field shows the stored channel
        {green, "-1", 0xBB10FF, "16"}, {red, "0", 0x0010FF, "0"},
    };
    for (const auto &e : edits) {
        e.field->setText(QString::fromUtf8(e.typed));
        emit e.field->editingFinished();
        EXPECT_EQ(options().colours, (std::map<std::int64_t, std::uint32_t>{{8, e.stored}})) << e.typed;
        EXPECT_EQ(e.field->text(), e.shown) << e.typed;
    }

    colours->palette()->setCurrentRow(1); // another entry shows its own channels
    EXPECT_EQ(red->text(), "255");
    EXPECT_EQ(options().colours.size(), 1u);
}

TEST_F(WindowOptionPagesTest, ColourOptionsStoreTheirValues)
{
    std::unique_ptr<QWidget> shown = page("Window/Colours");
    auto *bold = named<QComboBox>(shown.get(), "Bold text style");
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->currentText(), "Colour");
    ASSERT_TRUE(app_test::choose(bold, "Font and colour"));
    EXPECT_EQ(options().value(kit::TerminalValue::bold_style), 3);
    for (TerminalFlag flag :
         {TerminalFlag::ansi_colour, TerminalFlag::xterm_256_colour, TerminalFlag::true_colour}) {
        QCheckBox *b = box(shown.get(), flag);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isChecked());
        b->click();
        EXPECT_FALSE(options().flag(flag)) << kit::rawValue(flag);
    }
}

} // namespace
