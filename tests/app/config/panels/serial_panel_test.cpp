/*
 * The serial panel on a model's draft: the framing pickers show the defaults of an absent
 * record and the first choice stores a complete one, the offered entries, and the line and speed
 * fields over the draft's host and baud rate.
 */
#include "app/config/panels/serial_panel.h"

#include "app/application/app_model.h"

#include "../../model/model_environment.h"
#include "../../qt_application.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>

namespace {

using app::SerialPanel;

std::vector<QString> entries(const QComboBox *picker)
{
    std::vector<QString> texts;
    for (int i = 0; i < picker->count(); ++i)
        texts.push_back(picker->itemText(i));
    return texts;
}

class SerialPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app_test::ensureApplication();
        model = environment.makeModel();
        model->updateDraft([](kit::ConnectionProfile &d) { d.selectProtocol(kit::ConnectionKind::serial); });
        panel = std::make_unique<SerialPanel>(app::PanelContext::of(*model));
    }

    app_test::ModelEnvironment environment;
    std::unique_ptr<app::AppModel> model;
    std::unique_ptr<SerialPanel> panel;
};

TEST_F(SerialPanelTest, PickersShowTheDefaultsAndTheFirstChoiceStoresTheWholeRecord)
{
    EXPECT_EQ(panel->dataBitsPicker()->currentText(), "8");
    EXPECT_EQ(panel->stopBitsPicker()->currentText(), "1");
    EXPECT_EQ(panel->parityPicker()->currentText(), "None");
    EXPECT_EQ(panel->flowControlPicker()->currentText(), "None");
    EXPECT_FALSE(model->draft().serial.has_value()) << "showing stores nothing";

    EXPECT_EQ(entries(panel->dataBitsPicker()), (std::vector<QString>{"5", "6", "7", "8"}));
    EXPECT_EQ(entries(panel->stopBitsPicker()), (std::vector<QString>{"1", "2"}));
    EXPECT_EQ(entries(panel->parityPicker()), (std::vector<QString>{"None", "Odd", "Even"}));
    EXPECT_EQ(entries(panel->flowControlPicker()), (std::vector<QString>{"None", "XON/XOFF", "RTS/CTS"}));
    for (const auto &[picker, title] :
         {std::pair<QWidget *, const char *>{panel->dataBitsPicker(), "Data bits"},
          {panel->stopBitsPicker(), "Stop bits"},
          {panel->parityPicker(), "Parity"},
          {panel->flowControlPicker(), "Flow control"}})
        EXPECT_EQ(picker->accessibleName(), title);

    panel->parityPicker()->setCurrentIndex(1); // "Odd", as a user's choice
    kit::SerialOptions expected;
    expected.parity = kit::SerialParity::odd;
    EXPECT_EQ(model->draft().serial, expected);

    panel->dataBitsPicker()->setCurrentIndex(0);
    panel->stopBitsPicker()->setCurrentIndex(1);
    panel->flowControlPicker()->setCurrentIndex(2);
    expected = {5, 2, kit::SerialParity::odd, kit::SerialFlowControl::rtsCts};
    EXPECT_EQ(model->draft().serial, expected);
}

TEST_F(SerialPanelTest, LineAndSpeedAreTheDraftsHostAndBaudRate)
{
    EXPECT_EQ(panel->lineField()->accessibleName(), "Serial line to connect to");
    QTest::keyClicks(panel->lineField(), "/dev/ttyUSB3");
    EXPECT_EQ(model->draft().host, "/dev/ttyUSB3");

    // A change made elsewhere (the Session panel's field, the device menu) shows here at once.
    model->updateDraft([](kit::ConnectionProfile &d) { d.host = "/dev/ttyACM0"; });
    EXPECT_EQ(panel->lineField()->text(), "/dev/ttyACM0");

    QLineEdit *speed = panel->speedField()->field();
    EXPECT_EQ(speed->text(), QString::number(model->draft().baud));
    speed->selectAll();
    QTest::keyClicks(speed, "115200");
    emit speed->editingFinished();
    EXPECT_EQ(model->draft().baud, 115200);
}

} // namespace
