/*
 * The appearance panel on a model's draft: defaults of an absent terminal record that showing
 * does not store, edits that store one complete record, the unclamped padding refused only by
 * validation, the cursor group, the help texts and the probes of the area "appearance".
 */
#include "app/config/panels/appearance_panel.h"

#include "app/layout/grid_probes.h"
#include "app/application/app_model.h"

#include "../../model/model_environment.h"
#include "../../qt_application.h"

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <memory>

namespace {

using app::AppearancePanel;
using namespace std::chrono_literals;

class AppearancePanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app_test::ensureApplication();
        model = environment.makeModel();
        panel = std::make_unique<AppearancePanel>(app::PanelContext::of(*model));
    }

    app_test::ModelEnvironment environment;
    std::unique_ptr<app::AppModel> model;
    std::unique_ptr<AppearancePanel> panel;
};

TEST_F(AppearancePanelTest, ShowsTheDefaultsAndStoresOneCompleteRecordOnTheFirstEdit)
{
    EXPECT_EQ(panel->textPadding()->field()->text(), "4");
    EXPECT_FALSE(panel->sunkenEdge()->isChecked());
    EXPECT_FALSE(panel->hideMousePointer()->isChecked());
    EXPECT_EQ(panel->cursorSettings()->shapePicker()->currentText(), "Block");
    EXPECT_FALSE(panel->cursorSettings()->blinkCheckBox()->isChecked());
    EXPECT_FALSE(model->draft().terminal.has_value()) << "showing stores nothing";

    panel->sunkenEdge()->click();
    kit::TerminalOptions expected;
    expected.sunkenEdge = true;
    EXPECT_EQ(model->draft().terminal, expected);

    panel->hideMousePointer()->click();
    panel->cursorSettings()->shapePicker()->setCurrentIndex(2);
    panel->cursorSettings()->blinkCheckBox()->click();
    expected.hideMousePointerWhileTyping = true;
    expected.setValue(kit::TerminalValue::cursor_type, 2);
    expected.setFlag(kit::TerminalFlag::blink_cur, true);
    EXPECT_EQ(model->draft().terminal, expected);
    EXPECT_EQ(panel->cursorSettings()->shapePicker()->currentText(), "Vertical line");
    EXPECT_EQ(panel->cursorSettings()->title(), "Cursor appearance");
}

TEST_F(AppearancePanelTest, TheFontGroupWritesOnlyTheDraftsFontAtTheModelsDefaultSize)
{
    model->setFontSize(17);
    AppearancePanel atSeventeen(app::PanelContext::of(*model));
    atSeventeen.fontSettings()->toggle()->click();
    kit::TerminalOptions expected;
    expected.font = kit::TerminalFont{"", 17};
    EXPECT_EQ(model->draft().terminal, expected);
}

TEST_F(AppearancePanelTest, PaddingIsStoredUnclampedAndRefusedOnlyWhenSaving)
{
    QLineEdit *padding = panel->textPadding()->field();
    padding->selectAll();
    QTest::keyClicks(padding, "40");
    emit padding->editingFinished();
    ASSERT_TRUE(model->draft().terminal.has_value());
    EXPECT_EQ(model->draft().terminal->textPadding, 40);

    const std::size_t saved = model->connections().size();
    model->setSavedName("padded");
    model->saveDraft();
    EXPECT_TRUE(model->connectionError().has_value());
    EXPECT_EQ(model->connections().size(), saved);
}

TEST_F(AppearancePanelTest, RowsCarryTheirHelpTextsAndProbes)
{
    EXPECT_EQ(panel->textPadding()->toolTip(),
              "Set the gap around the terminal text in points. Enter 0 to 32.");
    EXPECT_EQ(panel->sunkenEdge()->toolTip(), "Draw a recessed edge around the terminal text and scrollbar.");
    EXPECT_EQ(panel->hideMousePointer()->toolTip(),
              "Hide the pointer while typing in this terminal. Move the mouse to show it again.");
    EXPECT_TRUE(panel->cursorSettings()->toolTip().isEmpty());
    EXPECT_TRUE(panel->fontSettings()->toolTip().isEmpty());

    app::GridProbes::forceEnabled(true);
    {
        AppearancePanel shown(app::PanelContext::of(*model));
        shown.resize(380, 400);
        shown.show();
        const auto &probes = app::GridProbes::shared().probes();
        ASSERT_TRUE(app_test::waitUntil([&] { return probes.count("probe:mouse-pointer") > 0; }, 2s));
        std::vector<std::pair<double, std::string>> rows;
        for (const char *name : {"cursor", "font", "text-padding", "sunken-edge", "mouse-pointer"}) {
            const auto &probe = probes.at(std::string("probe:") + name);
            EXPECT_EQ(probe.area, "appearance");
            EXPECT_EQ(probe.edge, "lead");
            rows.emplace_back(probe.y, name);
        }
        EXPECT_TRUE(std::ranges::is_sorted(rows)) << "top to bottom in this order";
    }
    app::GridProbes::forceEnabled(std::nullopt);
}

} // namespace
