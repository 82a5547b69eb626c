/*
 * The Session panel inside a real configuration window over an AppModel: connection types and
 * the port they carry, the serial variant, close on exit, the number field, the saved-sessions
 * group with its button rules, loading, opening and undoable deletion, and the serial polling
 * that runs only while the window is on screen and not minimised.
 */
#include "app/config/panels/session_panel.h"

#include "app/config/content_view.h"
#include "app/application/app_model.h"
#include "app/settings/serial_device_picker.h"

#include "../../model/model_environment.h"
#include "../../qt_application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

using app::SessionPanel;
using kit::CloseOnExit;
using kit::ConnectionKind;
using namespace std::chrono_literals;

class SessionPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app_test::ensureApplication();
        app_test::writeSessions(environment.connectionsFile(),
                                {app_test::sshProfile("beta"), app_test::sshProfile("alpha")});
        app::AppModelServices services;
        services.discoverSerialDevices = [this] {
            ++scans;
            return devices;
        };
        model = environment.makeModel(services);
        view = std::make_unique<app::ContentView>(*model);
    }
    void TearDown() override { view.reset(); }

    SessionPanel *panel() const
    {
        settle();
        return view->panelArea()->findChild<SessionPanel *>();
    }
    static void settle() { app_test::drainEventQueue(); }
    // Runs the event loop until the serial poll timer has fired `count` more times.
    bool pollTimerFires(int count) const
    {
        int fired = 0;
        const QMetaObject::Connection counting =
            QObject::connect(&panel()->pollTimer(), &QTimer::timeout, [&fired] { ++fired; });
        const bool done = app_test::waitUntil([&] { return fired >= count; }, 5s);
        QObject::disconnect(counting);
        return done;
    }
    void showActive()
    {
        view->show();
        view->activateWindow();
        ASSERT_TRUE(app_test::waitUntil([&] { return view->isActiveWindow(); }, 2s));
    }
    std::vector<QString> labels() const
    {
        std::vector<QString> texts;
        for (QLabel *label : panel()->findChildren<QLabel *>())
            texts.push_back(label->text());
        return texts;
    }
    static bool contains(const std::vector<QString> &texts, const char *text)
    {
        return std::ranges::find(texts, QString::fromUtf8(text)) != texts.end();
    }

    app_test::ModelEnvironment environment;
    std::unique_ptr<app::AppModel> model;
    std::unique_ptr<app::ContentView> view;
    int scans = 0;
    std::vector<std::string> devices{"/dev/ttyUSB0"};
};

TEST_F(SessionPanelTest, ConnectionTypesCarryOnlyAnUntouchedPort)
{
    showActive();
    std::vector<std::pair<int, QString>> order;
    for (ConnectionKind kind : kit::allCases<ConnectionKind>()) {
        QAbstractButton *button = panel()->kindButton(kind);
        order.emplace_back(button->mapTo(view.get(), QPoint()).x(), button->text());
    }
    std::ranges::sort(order);
    std::vector<QString> texts;
    for (const auto &entry : order)
        texts.push_back(entry.second);
    EXPECT_EQ(texts, (std::vector<QString>{"Raw", "Telnet", "Rlogin", "SSH", "Serial"}));

    struct Step {
        ConnectionKind choose;
        std::int64_t portBefore; // written into the draft first; -1 keeps it
        std::int64_t portAfter;
    };
    const Step steps[] = {
        {ConnectionKind::telnet, -1, 23},     {ConnectionKind::rlogin, -1, 513},
        {ConnectionKind::raw, -1, 23},        {ConnectionKind::ssh, -1, 22},
        {ConnectionKind::telnet, 2222, 2222}, {ConnectionKind::ssh, 22, 22},
        {ConnectionKind::serial, -1, 22},     {ConnectionKind::ssh, -1, 22},
        {ConnectionKind::serial, -1, 22},     {ConnectionKind::ssh, 0, 22},
    };
    ASSERT_EQ(model->draft().kind, ConnectionKind::ssh);
    for (const Step &step : steps) {
        if (step.portBefore >= 0)
            model->updateDraft([&](kit::ConnectionProfile &d) { d.port = step.portBefore; });
        panel()->kindButton(step.choose)->click();
        EXPECT_EQ(model->draft().kind, step.choose);
        EXPECT_EQ(model->draft().port, step.portAfter) << kit::rawValue(step.choose);
        EXPECT_TRUE(panel()->kindButton(step.choose)->isChecked());
        EXPECT_EQ(
            panel()->numberField()->field()->text(),
            QString::number(step.choose == ConnectionKind::serial ? model->draft().baud : step.portAfter));
    }
}

TEST_F(SessionPanelTest, TheHostFieldTakesTheFocusTheWindowGivesIt)
{
    showActive();
    ASSERT_TRUE(app_test::waitUntil([&] { return view->hostFocused(); }, 2s));
    EXPECT_EQ(QApplication::focusWidget(), panel()->hostField());

    // A panel built anew for another kind gets the focus too.
    model->updateDraft([](kit::ConnectionProfile &d) { d.selectProtocol(ConnectionKind::telnet); });
    EXPECT_EQ(QApplication::focusWidget(), panel()->hostField());
}

TEST_F(SessionPanelTest, TheSerialVariantEditsTheLineAndItsSpeed)
{
    EXPECT_TRUE(contains(labels(), "Host Name (or IP address)"));
    EXPECT_TRUE(contains(labels(), "Port"));
    model->updateDraft([](kit::ConnectionProfile &d) { d.selectProtocol(ConnectionKind::serial); });
    EXPECT_TRUE(contains(labels(), "Serial line"));
    EXPECT_TRUE(contains(labels(), "Speed"));
    EXPECT_FALSE(contains(labels(), "Port"));
    EXPECT_EQ(panel()->hostField()->accessibleName(), "Serial line");
    auto *picker = panel()->findChild<app::SessionSerialDevicePicker *>();
    ASSERT_NE(picker, nullptr) << "the device pull-down sits in the serial variant's header";

    QTest::keyClicks(panel()->hostField(), "/dev/ttyS1");
    QTest::keyClicks(panel()->numberField()->field(), "5"); // after the shown 9600
    emit panel()->numberField()->field()->editingFinished();
    EXPECT_EQ(panel()->numberField()->field()->accessibleName(), "Speed");
    EXPECT_EQ(model->draft().host, "/dev/ttyS1");
    EXPECT_EQ(model->draft().baud, 96005);
    EXPECT_EQ(model->draft().port, 22);
}

TEST_F(SessionPanelTest, TheNumberFieldNamesWhatItHoldsWhileEmpty)
{
    const std::pair<ConnectionKind, QString> cases[] = {
        {ConnectionKind::ssh, "Port"}, {ConnectionKind::serial, "Speed"}, {ConnectionKind::telnet, "Port"}};
    for (const auto &[kind, title] : cases) {
        model->updateDraft([kind](kit::ConnectionProfile &d) { d.selectProtocol(kind); });
        QLineEdit *field = panel()->numberField()->field();
        field->clear();
        EXPECT_EQ(field->placeholderText(), title) << kit::rawValue(kind);
    }
}

TEST_F(SessionPanelTest, ThePortIsStoredUnclampedWhenEditingEnds)
{
    QLineEdit *port = panel()->numberField()->field();
    EXPECT_EQ(port->accessibleName(), "Port");
    const std::pair<const char *, std::int64_t> cases[] = {
        {"2222", 2222}, {"70000", 70000}, {"22x", 70000}, {"-5", -5}};
    for (const auto &[typed, stored] : cases) {
        port->selectAll();
        QTest::keyClicks(port, typed);
        emit port->editingFinished();
        EXPECT_EQ(model->draft().port, stored) << typed;
        EXPECT_EQ(port->text(), QString::number(stored)) << "the field shows what is stored";
    }

    // Return in the window stores the port being typed before Open reads the draft.
    showActive();
    QSignalSpy opens(view.get(), &app::ContentView::openRequested);
    std::int64_t portAtOpen = 0;
    QObject::connect(view.get(), &app::ContentView::openRequested, [&] { portAtOpen = model->draft().port; });
    port->setFocus();
    port->selectAll();
    QTest::keyClicks(port, "2022");
    QTest::keyClick(port, Qt::Key_Return);
    EXPECT_EQ(opens.count(), 1);
    EXPECT_EQ(portAtOpen, 2022);
}

TEST_F(SessionPanelTest, CloseOnExitShowsNeverWhenNoChoiceIsStored)
{
    model->updateDraft([](kit::ConnectionProfile &d) { d.closeOnExit.reset(); });
    const std::vector<QString> expected{"Always", "Never", "Only on clean exit"};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(panel()->closeOnExitButton(kit::allCases<CloseOnExit>()[i])->text(), expected[i]);
    EXPECT_TRUE(panel()->closeOnExitButton(CloseOnExit::never)->isChecked());
    EXPECT_FALSE(model->draft().closeOnExit.has_value()) << "showing stores nothing";
    panel()->closeOnExitButton(CloseOnExit::clean)->click();
    EXPECT_EQ(model->draft().closeOnExit, CloseOnExit::clean);
    panel()->closeOnExitButton(CloseOnExit::never)->click();
    EXPECT_EQ(model->draft().closeOnExit, CloseOnExit::never);
}

TEST_F(SessionPanelTest, LoadAndDeleteFollowTheSelection)
{
    const auto rows = panel()->savedSessionRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Default Settings");
    EXPECT_EQ(rows[1].name, "alpha");
    EXPECT_EQ(rows[2].name, "beta");

    const std::optional<kit::Uuid> alpha = rows[1].id;
    const struct {
        std::optional<kit::Uuid> selection;
        bool load, remove;
    } cases[] = {
        {std::nullopt, false, false},
        {app::AppModel::defaultSettingsID, true, false},
        {alpha, true, true},
        {std::nullopt, false, false},
    };
    for (const auto &c : cases) {
        model->setSelection(c.selection);
        EXPECT_EQ(panel()->loadButton()->isEnabled(), c.load);
        EXPECT_EQ(panel()->deleteButton()->isEnabled(), c.remove);
        EXPECT_TRUE(panel()->saveButton()->isEnabled());
        EXPECT_EQ(panel()->list()->selectionModel()->selectedRows().size(), c.selection ? 1 : 0);
    }
}

TEST_F(SessionPanelTest, ChoosingARowNamesItAndADoubleClickLoadsAndOpens)
{
    showActive();
    QSignalSpy opens(view.get(), &app::ContentView::openRequested);
    app::SavedSessionsList *list = panel()->list();
    const auto centre = [&](int row) { return list->visualRect(list->model()->index(row, 0)).center(); };

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(2));
    EXPECT_EQ(model->savedName(), "beta");
    EXPECT_EQ(panel()->nameField()->text(), "beta");
    EXPECT_NE(model->draft().host, "host.example") << "a click does not load";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre(0));
    EXPECT_EQ(panel()->nameField()->text(), "Default Settings");
    EXPECT_EQ(opens.count(), 0);

    app_test::doubleClick(list->viewport(), centre(1));
    EXPECT_EQ(model->draft().name, "alpha");
    EXPECT_EQ(model->draft().host, "host.example");
    EXPECT_EQ(opens.count(), 1);

    // Typing a name edits the model's saved name, and Save stores the draft under it.
    panel()->nameField()->selectAll();
    QTest::keyClicks(panel()->nameField(), "gamma");
    EXPECT_EQ(model->savedName(), "gamma");
    panel()->saveButton()->click();
    ASSERT_EQ(panel()->savedSessionRows().size(), 4u);
    EXPECT_EQ(panel()->savedSessionRows()[3].name, "gamma");
}

TEST_F(SessionPanelTest, DeletingASavedSessionCanBeUndone)
{
    const kit::Uuid beta = panel()->savedSessionRows()[2].id;
    model->setSelection(beta);
    panel()->deleteButton()->click();
    ASSERT_EQ(panel()->savedSessionRows().size(), 2u);
    EXPECT_FALSE(panel()->deleteButton()->isEnabled());
    EXPECT_TRUE(panel()->list()->selectionModel()->selectedRows().isEmpty());

    ASSERT_TRUE(view->undoRegistry().canUndo());
    view->undoRegistry().undo();
    const auto rows = panel()->savedSessionRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].id, beta);
}

TEST_F(SessionPanelTest, SerialDevicesArePolledOnlyWhileTheWindowIsOnScreen)
{
    model->updateDraft([](kit::ConnectionProfile &d) { d.selectProtocol(ConnectionKind::serial); });
    EXPECT_EQ(scans, 0) << "no scans before the window is shown";
    showActive();
    EXPECT_TRUE(panel()->isPolling());
    ASSERT_TRUE(app_test::waitUntil([&] { return scans >= 1; }, 200ms)) << "the first scan is at once";
    EXPECT_EQ(model->serialDevices(), devices);
    ASSERT_TRUE(app_test::waitUntil([&] { return scans >= 2; }, 1500ms));

    view->setWindowState(Qt::WindowMinimized);
    devices.push_back("/dev/ttyACM0"); // plugged in while minimised
    const int minimised = scans;
    // Minimising hides the panel, which stops the timer; a poll that still comes scans nothing.
    if (panel()->isPolling()) {
        ASSERT_TRUE(pollTimerFires(2));
    }
    EXPECT_EQ(scans, minimised);
    EXPECT_EQ(model->serialDevices().size(), 1u);

    view->setWindowState(Qt::WindowNoState);
    view->show();
    ASSERT_TRUE(app_test::waitUntil([&] { return model->serialDevices().size() == 2; }, 1500ms));

    const QPointer<SessionPanel> shown = panel();
    model->setCategory("Connection");
    settle();
    EXPECT_TRUE(!shown || !shown->isPolling()) << "no polling once the panel is gone";

    model->setCategory("Session");
    ASSERT_TRUE(panel()->isPolling());
    model->updateDraft([](kit::ConnectionProfile &d) { d.selectProtocol(ConnectionKind::ssh); });
    EXPECT_FALSE(panel()->isPolling()) << "only the serial variant polls";
}

} // namespace
