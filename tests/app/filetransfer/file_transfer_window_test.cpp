/*
 * The File Transfer window through the application model with the fake copy helper: made once
 * and kept with its form; Start and Cancel, Use Configuration and the form's controls before,
 * during and after a transfer; a start refused with its sentence in the message line; and only
 * the followed transfer's result reaching the form.
 */
#include "file_transfer_test_support.h"

#include "../model/fake_helper.h"
#include "../qt_application.h"

#include "app/filetransfer/file_transfer_controller.h"
#include "app/filetransfer/file_transfer_view.h"
#include "app/session/session_workspace.h"
#include "app/window/terminal_window_controller.h"

#include <QComboBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>

using namespace std::chrono_literals;

namespace {

using kit::TransferDirection;
namespace fs = std::filesystem;

const std::string transferring =
    "Transferring\u2026 Progress and SSH dialogs appear in the transfer terminal.";
const std::string cancelled = "Transfer cancelled. Output retained.";

class TransferWindowTest : public app_test::LaunchTest {
protected:
    TransferWindowTest()
    {
        model->setDraft(app_test::transferProfile());
        model->showFileTransfer();
    }

    app::FileTransferController &controller() const { return *model->transferController(); }
    app::FileTransferModel &form() const { return controller().model(); }
    const app::FileTransferView::Controls &c() const { return controller().view().controls(); }

    // A one-file download into the test's folder, filled in as a user would.
    void fillInDownload(const std::string &name = "report.txt") const
    {
        form().setDirection(TransferDirection::download);
        form().setLocalFile(files_ / name);
        form().setRemotePath("/srv/" + name);
    }

    bool controlsShowActive(bool active) const
    {
        return c().connection->isEnabled() == !active && c().files->isEnabled() == !active &&
               c().start->isEnabled() == !active && c().cancel->isEnabled() == active &&
               c().progress->isVisibleTo(&controller().window()) == active;
    }

    app_test::FakeHelper copyHelper{environment.root(), "vosk"};
    kit_test::TemporaryFolder files_;
};

TEST_F(TransferWindowTest, MadeOnceAndKeptWithItsForm)
{
    app::FileTransferController *first = model->transferController();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->window().isVisible());
    EXPECT_EQ(form().profile(), model->draft());
    fillInDownload();
    form().setMessage("kept");
    first->window().close();
    EXPECT_FALSE(first->window().isVisible());

    model->showFileTransfer();
    EXPECT_EQ(model->transferController(), first);
    EXPECT_TRUE(first->window().isVisible());
    EXPECT_EQ(form().direction(), TransferDirection::download);
    EXPECT_EQ(form().localFile(), files_ / "report.txt");
    EXPECT_EQ(form().message(), "kept");
    EXPECT_EQ(c().direction->currentText(), "Download");
}

TEST_F(TransferWindowTest, StartAndCancelAcrossATransfer)
{
    copyHelper.hold(true);
    fillInDownload();
    ASSERT_TRUE(controlsShowActive(false));
    c().start->click();
    ASSERT_EQ(model->terminalWindows().size(), 1u) << model->connectionError().value_or("");
    app::TerminalSession *session = &model->terminalWindows()[0]->workspace().session();
    EXPECT_EQ(form().session(), session);
    EXPECT_EQ(form().message(), transferring);
    ASSERT_TRUE(app_test::waitUntil([&] { return copyHelper.launches().size() == 1; }, 10s));
    EXPECT_TRUE(controlsShowActive(true));

    // While it runs Start and Use Configuration do nothing.
    form().start();
    kit::ConnectionProfile other = app_test::transferProfile("other.example");
    model->setDraft(other);
    form().useConfiguration();
    EXPECT_EQ(form().profile().host, "files.example");
    EXPECT_EQ(form().message(), transferring);
    EXPECT_EQ(model->terminalWindows().size(), 1u);

    c().cancel->click();
    EXPECT_EQ(form().message(), "Cancelling transfer\u2026");
    ASSERT_TRUE(ended(*session));
    EXPECT_EQ(form().message(), cancelled);
    EXPECT_TRUE(controlsShowActive(false)) << "the form is editable again";
    EXPECT_EQ(form().session(), session);
    EXPECT_EQ(form().localFile(), files_ / "report.txt") << "the values it was started with";
    EXPECT_EQ(copyHelper.launches().size(), 1u);

    // Use Configuration works once more, and the same transfer can start again.
    form().useConfiguration();
    EXPECT_EQ(form().profile().host, "other.example");
    copyHelper.hold(false);
    copyHelper.leavePayload("remote bytes");
    c().start->click();
    ASSERT_EQ(model->terminalWindows().size(), 2u);
    ASSERT_TRUE(ended(*form().session()));
    EXPECT_EQ(form().message(), "Transfer completed.");
    EXPECT_EQ(kit_test::readFile(files_ / "report.txt"), "remote bytes");
}

TEST_F(TransferWindowTest, TheProfileAndTheFollowedSessionChangeOnlyBetweenTransfers)
{
    copyHelper.hold(true);
    fillInDownload();
    c().start->click();
    ASSERT_EQ(model->terminalWindows().size(), 1u) << model->connectionError().value_or("");
    app::TerminalSession *session = form().session();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(app_test::waitUntil([&] { return copyHelper.launches().size() == 1; }, 10s));
    const kit::ConnectionProfile other = app_test::transferProfile("other.example");
    form().setProfile(other);
    form().untrack();
    EXPECT_EQ(form().profile().host, "files.example") << "refused while the transfer is active";
    EXPECT_EQ(form().session(), session);

    form().cancel();
    ASSERT_TRUE(ended(*session));
    int changes = 0;
    QObject::connect(&form(), &app::FileTransferModel::changed, [&changes] { ++changes; });
    form().setProfile(other);
    EXPECT_EQ(form().profile(), other);
    EXPECT_EQ(changes, 1);
    form().untrack();
    EXPECT_EQ(form().session(), nullptr);
    EXPECT_EQ(changes, 2);
    session->appendEvent("after the form let go");
    EXPECT_EQ(changes, 2) << "the old session's changes no longer reach the form";
    EXPECT_TRUE(controlsShowActive(false));
}

TEST_F(TransferWindowTest, ARefusedStartShowsItsSentenceAndOpensNothing)
{
    form().setLocalFile(files_ / "missing.txt");
    form().setRemotePath("/srv/in/missing.txt");
    c().start->click();
    EXPECT_TRUE(model->terminalWindows().empty());
    ASSERT_TRUE(model->connectionError());
    EXPECT_EQ(form().message(), *model->connectionError());
    EXPECT_EQ(form().session(), nullptr);

    form().setRemotePath("srv/in/x");
    c().start->click();
    EXPECT_EQ(form().message(), "Enter an absolute remote path without control characters.");
    EXPECT_TRUE(model->terminalWindows().empty());
    EXPECT_TRUE(copyHelper.launches().empty());
}

TEST_F(TransferWindowTest, OnlyTheFollowedTransfersResultReachesTheForm)
{
    copyHelper.hold(true);
    fillInDownload("a.txt");
    c().start->click();
    ASSERT_EQ(model->terminalWindows().size(), 1u);
    app::TerminalSession &older = model->terminalWindows()[0]->workspace().session();

    // A transfer started elsewhere while the window exists becomes the followed one.
    const kit::FileTransferRequest newer(app_test::transferProfile(), TransferDirection::download,
                                         files_ / "b.txt", "/srv/b.txt");
    ASSERT_TRUE(model->startTransfer(newer));
    app::TerminalSession &followed = model->terminalWindows()[1]->workspace().session();
    EXPECT_EQ(form().session(), &followed);

    older.stop();
    ASSERT_TRUE(ended(older));
    EXPECT_EQ(form().message(), transferring) << "the older result stays in its own terminal";
    EXPECT_NE(older.copy(true).find("[Kestrune] " + cancelled), std::string::npos);
    followed.stop();
    ASSERT_TRUE(ended(followed));
    EXPECT_EQ(form().message(), cancelled);
}

} // namespace
