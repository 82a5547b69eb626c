/*
 * The serial device binding and path repair panels on their own: the bindings and repairs they
 * read, the sentence that keeps them open until every filled field passes, the rows they show
 * (64 sessions at most), and the picker that offers only devices the import accepts.
 */
#include "import_fixtures.h"

#include "app/import/serial_device_binding_panel.h"
#include "app/import/windows_path_repair_panel.h"

#include "kit/base/profile_error.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using app::PromptSheet;
using app::SerialDeviceBindingPanel;
using app::WindowsPathRepairPanel;
using app_test::buttonNamed;
using kit::WindowsSerialDeviceRequest;
using kit::WindowsSessionPathRequest;

namespace {

constexpr char deviceSentence[] = "Choose a normalized absolute /dev/ device path without spaces or "
                                  "control characters. Blank mappings skip that session.";
constexpr char repairSentence[] =
    "Enter an absolute Linux file path under 4096 bytes, without control characters.";

// Every answer a panel gives, in order.
template <typename Panel, typename Answer>
std::vector<Answer> &answersOf(Panel &panel, std::vector<Answer> &answers)
{
    QObject::connect(&panel, &Panel::answered, [&answers](Answer answer) { answers.push_back(answer); });
    return answers;
}

class SerialBinding : public ::testing::Test {
protected:
    using Answer = std::optional<SerialDeviceBindingPanel::Bindings>;

    void SetUp() override
    {
        app_test::ensureApplication();
        window = std::make_unique<QWidget>();
        window->show();
        panel = new SerialDeviceBindingPanel(
            {{"one", "COM3"}, {"two", std::string(WindowsSerialDeviceRequest::unspecifiedDevice)}},
            [this] { return devices; }, window.get());
        answersOf(*panel, answers);
        panel->begin();
    }
    void TearDown() override { delete panel.data(); }

    std::unique_ptr<QWidget> window; // made once the application exists
    std::vector<std::string> devices;
    QPointer<SerialDeviceBindingPanel> panel;
    std::vector<Answer> answers;
};

TEST_F(SerialBinding, ABadPathKeepsThePanelOpenUntilItIsCorrected)
{
    for (const char *bad : {"/dev/ttyUSB0 ", "COM3"}) {
        panel->fields()[0]->setText(bad);
        buttonNamed(*panel, "Review Mapped Sessions")->click();
        EXPECT_TRUE(panel->isVisible()) << bad;
        EXPECT_TRUE(answers.empty()) << bad;
        EXPECT_EQ(panel->informativeText().toStdString(),
                  std::string(deviceSentence) + " No data has been imported.");
    }
    // Two sessions may share one device.
    panel->fields()[0]->setText("/dev/ttyS0");
    panel->fields()[1]->setText("/dev/ttyS0");
    buttonNamed(*panel, "Review Mapped Sessions")->click();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (Answer{{{"one", "/dev/ttyS0"}, {"two", "/dev/ttyS0"}}}));
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(SerialBinding, BlankFieldsSkipTheirSessions)
{
    EXPECT_EQ(panel->mappings(), SerialDeviceBindingPanel::Bindings{});
    panel->fields()[1]->setText("/dev/ttyACM0");
    EXPECT_EQ(panel->mappings(), (SerialDeviceBindingPanel::Bindings{{"two", "/dev/ttyACM0"}}));
    panel->fields()[1]->clear();
    buttonNamed(*panel, "Review Mapped Sessions")->click();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], Answer(SerialDeviceBindingPanel::Bindings{})) << "empty, not cancelled";
}

TEST_F(SerialBinding, SkipAnswersNoBindingsAndCancelAnswersNothing)
{
    panel->fields()[0]->setText("/dev/ttyS0");
    buttonNamed(*panel, "Skip Serial Sessions")->click();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], Answer(SerialDeviceBindingPanel::Bindings{}));

    auto *other = new SerialDeviceBindingPanel({{"one", "COM3"}}, {}, window.get());
    std::vector<Answer> cancelled;
    answersOf(*other, cancelled);
    other->begin();
    buttonNamed(*other, "Cancel Import")->click();
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(cancelled[0], std::nullopt);
}

TEST_F(SerialBinding, ThePickersOfferCheckedDevicesAndFillTheirOwnRow)
{
    devices = {"/dev/ttyUSB0", "/dev/tty USB1", "/dev/ttyS0"};
    panel->fields()[1]->setText("/dev/ttyS0");
    app::SerialDevicePicker *picker = panel->pickers()[1];
    picker->rebuildMenu();
    QStringList offered;
    QAction *first = nullptr;
    for (QAction *item : picker->menu()->actions()) {
        if (!item->data().isValid())
            continue;
        offered << item->text();
        if (!first)
            first = item;
        EXPECT_EQ(item->isChecked(), item->text() == "/dev/ttyS0") << item->text().toStdString();
    }
    EXPECT_EQ(offered, (QStringList{"/dev/ttyUSB0", "/dev/ttyS0"}));
    picker->selectDevice(first);
    EXPECT_EQ(panel->fields()[1]->text(), "/dev/ttyUSB0");
    EXPECT_EQ(panel->fields()[0]->text(), "");
    EXPECT_EQ(picker->accessibleName().toStdString(),
              "Choose Linux adapter for Unspecified or invalid device reference, two");
}

class PathRepair : public ::testing::Test {
protected:
    using Answer = std::optional<WindowsPathRepairPanel::Repairs>;

    void SetUp() override
    {
        app_test::ensureApplication();
        window = std::make_unique<QWidget>();
        window->show();
    }
    WindowsPathRepairPanel &open(const std::vector<WindowsSessionPathRequest> &requests)
    {
        panel = new WindowsPathRepairPanel(requests, window.get());
        answersOf(*panel, answers);
        panel->begin();
        return *panel;
    }
    void TearDown() override { delete panel.data(); }

    std::unique_ptr<QWidget> window; // made once the application exists
    QPointer<WindowsPathRepairPanel> panel;
    std::vector<Answer> answers;
};

TEST_F(PathRepair, RowsForEachPathThatNeedsOne)
{
    auto &shown = open({{"both", "C:\\k", ""}, {"log", std::nullopt, "C:\\x.log"}});
    ASSERT_EQ(shown.rows().size(), 3u);
    EXPECT_EQ(shown.rows()[0].kind, WindowsPathRepairPanel::Kind::privateKey);
    EXPECT_EQ(shown.rows()[1].kind, WindowsPathRepairPanel::Kind::logFile);
    EXPECT_EQ(shown.rows()[2].session, "log");
    QStringList texts;
    for (const QLabel *label : shown.accessory()->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("both \u2014 Private key"));
    EXPECT_TRUE(texts.contains("both \u2014 Log file"));
    EXPECT_TRUE(texts.contains("Windows path not specified"));
    EXPECT_EQ(shown.rows()[1].field->accessibleName(), "Linux log file path for both");
    EXPECT_EQ(shown.informativeText().toStdString().find("first 64"), std::string::npos);
}

TEST_F(PathRepair, SixtyFiveSessionsShowTheFirstSixtyFour)
{
    std::vector<WindowsSessionPathRequest> requests;
    for (int i = 0; i < 65; ++i)
        requests.push_back({"s" + std::to_string(i), "C:\\k" + std::to_string(i), std::nullopt});
    auto &shown = open(requests);
    ASSERT_EQ(shown.rows().size(), 64u);
    EXPECT_EQ(shown.rows().back().session, "s63");
    EXPECT_TRUE(shown.informativeText().endsWith(
        " This panel shows the first 64 sessions with paths to repair. Split the export to repair "
        "additional paths."));
}

TEST_F(PathRepair, EveryFilledFieldMustBeAnAbsoluteFilePath)
{
    auto &shown = open({{"a", "C:\\k", "C:\\x.log"}, {"b", "C:\\k", std::nullopt}});
    for (const char *bad : {"relative/path", "//server/x", "/", "/home/me/folder/"}) {
        shown.rows()[1].field->setText(bad);
        buttonNamed(shown, "Review Sessions")->click();
        EXPECT_TRUE(shown.isVisible()) << bad;
        EXPECT_EQ(shown.informativeText().toStdString(), repairSentence) << bad;
    }
    EXPECT_TRUE(answers.empty());
    shown.rows()[1].field->setText("/var/log/a.log");
    shown.rows()[2].field->setText("/home/me/.ssh/b");
    buttonNamed(shown, "Review Sessions")->click();
    ASSERT_EQ(answers.size(), 1u);
    kit::WindowsSessionPathRepair a, b;
    a.logFile = "/var/log/a.log";
    b.privateKey = "/home/me/.ssh/b";
    EXPECT_EQ(answers[0], (Answer{{{"a", a}, {"b", b}}}));
}

TEST_F(PathRepair, AllFieldsBlankAnswerAnEmptyMapAndCancelAnswersNothing)
{
    auto &shown = open({{"a", "C:\\k", std::nullopt}});
    buttonNamed(shown, "Review Sessions")->click();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], Answer(WindowsPathRepairPanel::Repairs{}));

    auto *other = new WindowsPathRepairPanel({{"a", "C:\\k", std::nullopt}}, window.get());
    std::vector<Answer> cancelled;
    answersOf(*other, cancelled);
    other->begin();
    other->reject(); // Escape
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(cancelled[0], std::nullopt);
}

} // namespace
