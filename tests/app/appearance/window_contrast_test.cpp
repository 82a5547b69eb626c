/*
 * Every window follows the appearance switch: each is made in the light appearance, then drawn
 * in the dark one and in the light one again, and every title, button, check box and label must
 * read against its ground, group-box titles on the window's own colour and the window itself on
 * the appearance's colour. The configuration window on every category, the settings window, the
 * SSH Agent, SSH Keys and File Transfer windows, the event log, a terminal window with its footer,
 * its scroller and its print dialog, the host-key and authentication sheets and the three review
 * sheets.
 */
#include "../import/import_fixtures.h"
#include "../qt_application.h"
#include "../import/trust_export_fixtures.h"
#include "../text_contrast.h"
#include "../window/prompt_test_support.h"

#include "app/agent/managed_agent_controller.h"
#include "app/appearance/appearance.h"
#include "app/canvas/terminal_canvas.h"
#include "app/config/configuration_node.h"
#include "app/config/content_view.h"
#include "app/eventlog/event_log_window.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/keys/key_manager_controller.h"
#include "app/preferences/settings_view.h"
#include "app/updates/app_updates.h"
#include "app/window/sheets/authentication_prompt_presenter.h"
#include "app/window/sheets/prompt_sheet.h"
#include "app/window/sheets/ssh_verification_prompt_presenter.h"
#include "app/window/terminal_host_window.h"
#include "app/window/terminal_window_content.h"
#include "app/window/terminal_window_controller.h"

#include <QApplication>
#include <QPrintDialog>
#include <QProcessEnvironment>
#include <QScrollBar>
#include <QSettings>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

using app::Appearance;

// Whether the window's most common colour is a dark one.
bool looksDark(QWidget *window)
{
    const QImage image = app_test::rendered(window);
    return app_test::inkOnGround(image, QRect(QPoint(0, 0), window->size())).ground.lightness() < 128;
}

class WindowContrast : public testing::Test {
protected:
    void SetUp() override { app::setApplicationAppearance(Appearance::light); }
    void TearDown() override { app::setApplicationAppearance(Appearance::light); }

    // `window`, made in the light appearance, read in the dark, then in the light again.
    void expectReadable(QWidget *window)
    {
        window->show();
        for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
            app::setApplicationAppearance(appearance);
            expectReadableNow(window, std::string(app::appearanceName(appearance)));
        }
    }
    static void expectReadableNow(QWidget *window, const std::string &name)
    {
        EXPECT_EQ(looksDark(window), app::applicationAppearance() == Appearance::dark) << name;
        for (const std::string &problem : app_test::unreadableText(window))
            ADD_FAILURE() << name << ": " << problem;
    }

    app_test::ImportWorld world;
    app::AppModel &model = world.model();
};

TEST_F(WindowContrast, TheConfigurationWindowOnEveryCategory)
{
    // The window the application shows: the content inside a window of its own.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new app::ContentView(model));
    window.show();
    for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
        app::setApplicationAppearance(appearance);
        for (const std::string &category : app::ConfigurationNode::paths()) {
            model.setCategory(category);
            expectReadableNow(&window, std::string(app::appearanceName(appearance)) + " " + category);
        }
    }
}

TEST_F(WindowContrast, TheSettingsWindow)
{
    QSettings store(QString::fromStdString(world.path("updates.conf").string()), QSettings::IniFormat);
    app::AppUpdates updates(QVariant(), QProcessEnvironment(), store);
    app::SettingsView view(model.configuration(), updates);
    expectReadable(&view);
}

TEST_F(WindowContrast, TheToolWindows)
{
    model.showManagedAgent();
    expectReadable(&model.agentController()->window());
    model.showKeyManager();
    expectReadable(&model.keyManagerController()->window());
    model.showFileTransfer();
    expectReadable(&model.transferController()->window());
}

TEST_F(WindowContrast, TheEventLog)
{
    app::TerminalSession session{kit::TerminalOptions{}};
    session.eventLogPreview();
    app::EventLogWindowController controller(session);
    expectReadable(&controller.window());
}

TEST_F(WindowContrast, ATerminalWindowWithItsFooter)
{
    kit::TerminalOptions options;
    options.font = kit::TerminalFont{"NoSuchFace-Regular", 13};
    auto session = std::make_unique<app::TerminalSession>(options);
    session->reportRestartFailure("The helper is missing.");
    model.replace(std::move(session), true);
    // The canvas is black in either appearance; the footer is the window's.
    expectReadable(model.terminalController()->content().footer());
}

// The terminal's scroller and its print dialog take the look's palette as the rest of the window
// does, so the scroller's arrows follow the look; its groove is the terminal's default background,
// as a scroller shown over the text would be, and the knob the knob style picks for that
// background stands out from it: in either look, on a black and on a white background.
TEST_F(WindowContrast, TheTerminalScrollerAndThePrintDialog)
{
    for (const std::uint32_t background : {0x000000u, 0xFFFFFFu}) {
        const std::string ground = QColor::fromRgb(background).name().toStdString();
        kit::TerminalOptions options;
        options.colours[0] = ~background & 0xFFFFFF; // the default foreground
        options.colours[2] = background; // the default background
        auto session = std::make_unique<app::TerminalSession>(options);
        std::string lines;
        for (int n = 1; n <= 200; ++n)
            lines += std::to_string(n) + "\r\n";
        session->feed(lines);
        model.replace(std::move(session), true);
        QWidget *window = model.terminalController()->window();
        window->show();
        const auto *canvas = window->findChild<app::TerminalCanvas *>();
        ASSERT_NE(canvas, nullptr);
        QScrollBar *scroller = canvas->scroller();
        ASSERT_TRUE(app_test::waitUntil(
            [&] {
                window->grab();
                return scroller->isVisible();
            },
            std::chrono::seconds(5)));
        model.printTerminal();
        auto *dialog = window->findChild<QPrintDialog *>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(app_test::waitUntil([&] { return dialog->isVisible(); }, std::chrono::seconds(5)));

        for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
            app::setApplicationAppearance(appearance);
            const std::string name = std::string(app::appearanceName(appearance)) + " look, " + ground;
            const QPalette look = app::appearancePalette(appearance);
            for (const QWidget *widget :
                 {static_cast<const QWidget *>(scroller), static_cast<const QWidget *>(dialog)})
                for (const QPalette::ColorRole role :
                     {QPalette::Window, QPalette::Button, QPalette::WindowText})
                    EXPECT_EQ(widget->palette().color(role).name().toStdString(),
                              look.color(role).name().toStdString())
                        << name << " " << widget->metaObject()->className() << " role " << role;
            // The view shows the newest lines: the knob at the bottom above the down arrow, the
            // groove above it, the up arrow in the middle of the square at the top.
            const QImage drawn = scroller->grab().toImage();
            const int x = drawn.width() / 2;
            const QColor groove = drawn.pixelColor(x, drawn.height() / 4);
            const QColor knob = drawn.pixelColor(x, drawn.height() - int(24 * drawn.devicePixelRatio()));
            EXPECT_EQ(groove.name().toStdString(), ground) << name;
            EXPECT_GE(app_test::contrastRatio(knob, groove), app_test::readableContrast)
                << name << " knob " << knob.name().toStdString() << " on " << groove.name().toStdString();
            const int side = scroller->width();
            const app_test::InkOnGround arrow =
                app_test::inkOnGround(drawn, QRect(side / 4, side / 4, side / 2, side / 2));
            EXPECT_GE(arrow.contrast, app_test::readableContrast)
                << name << " arrow " << arrow.ink.name().toStdString() << " on "
                << arrow.ground.name().toStdString();
            expectReadableNow(dialog, name);
        }
        dialog->reject();
    }
}

TEST_F(WindowContrast, TheSessionSheets)
{
    app_test::PromptSession prompts;
    const std::unique_ptr<QWidget> window = app_test::shownWindow();
    {
        app::SSHVerificationPromptPresenter presenter;
        prompts.send(app_test::hostKeyRequest(1));
        presenter.refresh(prompts.session.get(), window.get());
        ASSERT_NE(app::attachedSheet(window.get()), nullptr);
        expectReadable(app::attachedSheet(window.get()));
        presenter.refresh(nullptr, window.get());
    }
    app_test::deleteLaterObjects();
    app::AuthenticationPromptPresenter presenter;
    prompts.send(app_test::authenticationRequest(2));
    presenter.refresh(prompts.session.get(), window.get());
    ASSERT_NE(app::attachedSheet(window.get()), nullptr);
    expectReadable(app::attachedSheet(window.get()));
}

TEST_F(WindowContrast, TheReviewSheets)
{
    app::ContentView view(model);
    view.show();
    const auto review = [&view]() -> QWidget * {
        app_test::drainEventQueue();
        return app::attachedSheet(&view);
    };

    model.setImportPreview(app::SessionImportPreview{
        .id = kit::Uuid::random(),
        .archive = kit::SessionArchive({app_test::sshProfile("one", "one.example")}),
        .sourceName = "sessions.json",
        .notices = {kit::WindowsImportNotice{.id = kit::Uuid::random(), .session = "one", .message = "m"}},
        .skippedCount = 1,
        .sourceDetails = std::nullopt,
    });
    ASSERT_NE(review(), nullptr);
    expectReadable(review());
    model.setImportPreview(std::nullopt);

    app_test::writeTrustExport(
        world.path("keys.reg"),
        {{.host = "one.example", .port = 22, .publicKey = app_test::testPublicKey("ed25519-1")}});
    model.previewImportHostKeys(world.path("keys.reg"), kit::WindowsSessionEncoding::utf8);
    ASSERT_NE(review(), nullptr);
    expectReadable(review());
    model.setHostKeyImportPreview(std::nullopt);

    app_test::writeTrustExport(world.path("cas.reg"), {},
                               {{"Corp CA", app_test::testPublicKey("rsa"), "*.corp.example"}});
    model.previewImportHostCAs(world.path("cas.reg"), kit::WindowsSessionEncoding::utf8);
    ASSERT_NE(review(), nullptr);
    expectReadable(review());
}

} // namespace
