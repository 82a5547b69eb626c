/*
 * The File Transfer window under the offscreen platform, over a model whose host records its
 * requests: the window itself, the form as it is first shown, the rows and texts that follow
 * the model, the controls writing the model back, plain-text messages, and the layout probes.
 */
#include "file_transfer_test_support.h"

#include "../layout/shown_tool_tip.h"
#include "../qt_application.h"

#include "app/config/window_hook.h"
#include "app/filetransfer/file_transfer_controller.h"
#include "app/filetransfer/file_transfer_form.h"
#include "app/filetransfer/file_transfer_view.h"
#include "app/layout/grid_probes.h"
#include "app/ui/one_line_label.h"
#include "app/ui/text_styles.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace {

using kit::DownloadConflictPolicy;
using kit::TransferDirection;
namespace fs = std::filesystem;

std::string shownTip(const QWidget *widget) { return app_test::shownToolTip(widget->toolTip()); }

QStringList itemsOf(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

class TransferViewTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    app::FileTransferModel &model() const { return controller->model(); }
    const app::FileTransferView::Controls &c() const { return controller->view().controls(); }
    // Shows the window and lets it settle.
    void show() const
    {
        controller->window().show();
        app_test::drainEventQueue();
    }
    // Picks an option as a user does.
    static void pick(QComboBox *combo, int index)
    {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    app_test::TransferHost host;
    std::unique_ptr<app::FileTransferController> controller =
        std::make_unique<app::FileTransferController>(app::FileTransferModel::Host{
            .draft = [this] { return host.draft; },
            .startTransfer =
                [this](const kit::FileTransferRequest &request) { host.started.push_back(request); },
        });
};

TEST_F(TransferViewTest, TheWindowIsFixedAndOnlyHiddenWhenClosed)
{
    show();
    QWidget &window = controller->window();
    EXPECT_EQ(window.windowTitle(), "File Transfer \u2014 Kestrune");
    EXPECT_EQ(controller->view().size(), QSize(640, 720));
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "not resizable";
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    // The probe has no meta-object of its own: findChild<Probe *> would answer any widget.
    const QList<QWidget *> children = controller->view().findChildren<QWidget *>();
    EXPECT_TRUE(std::ranges::any_of(
        children, [](QWidget *child) { return dynamic_cast<app::WindowHook::Probe *>(child) != nullptr; }));

    model().setRemotePath("/srv/kept");
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(c().remoteField->text(), "/srv/kept") << "the form lives on";
}

TEST_F(TransferViewTest, TheFirstShowing)
{
    show();
    EXPECT_EQ(c().connection->title(), "SSH connection");
    EXPECT_EQ(c().files->title(), "Files over SFTP");
    EXPECT_EQ(c().destination->fullText(), "files.example:22");
    EXPECT_EQ(shownTip(c().destination), "files.example");
    EXPECT_EQ(c().direction->currentText(), "Upload");
    EXPECT_EQ(itemsOf(c().direction), (QStringList{"Upload", "Download"}));
    EXPECT_EQ(c().contents->currentText(), "Files (up to 32)");
    EXPECT_EQ(c().contents->accessibleName(), "Transfer contents");
    for (QWidget *hidden : {static_cast<QWidget *>(c().saveTo), static_cast<QWidget *>(c().saveToLabel),
                            static_cast<QWidget *>(c().conflicts), static_cast<QWidget *>(c().conflictsLabel),
                            c().batchSection})
        EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(c().localLabel->text(), "Local source files (up to 32)");
    EXPECT_EQ(c().localSummary->fullText(), "No file selected");
    EXPECT_TRUE(c().fieldSection->isVisible());
    EXPECT_EQ(c().fieldLabel->text(), "Remote file path");
    EXPECT_EQ(c().remoteField->placeholderText(), "/absolute/path/to/file");
    EXPECT_EQ(c().remoteField->accessibleName(), "Remote file path");
    EXPECT_TRUE(c().keepPartial->isVisible());
    EXPECT_FALSE(c().keepPartial->isChecked());
    EXPECT_FALSE(c().start->isEnabled());
    EXPECT_FALSE(c().cancel->isEnabled());
    EXPECT_FALSE(c().progress->isVisible());
    EXPECT_TRUE(c().connection->isEnabled() && c().files->isEnabled());
    EXPECT_EQ(c().message->text(), app::FileTransferModel::firstMessage);
    EXPECT_EQ(shownTip(c().message), app::FileTransferModel::firstMessage);
    EXPECT_EQ(c().note->text(), QString::fromStdString(app::transferNote(model())));
    EXPECT_EQ(c().destinationHelp->text(), QString::fromStdString(app::destinationHelp(model())));
    EXPECT_EQ(c().pathHelp->text(), QString::fromStdString(app::pathHelp(model())));
}

TEST_F(TransferViewTest, ThePickersWriteTheModelAndTheirRowsFollowIt)
{
    show();
    pick(c().direction, 1);
    EXPECT_EQ(model().direction(), TransferDirection::download);
    EXPECT_EQ(itemsOf(c().contents),
              (QStringList{"One file", "Several files (2\u201332)", "One folder recursively",
                           "Files and folders (2\u201332)"}));
    EXPECT_TRUE(c().saveTo->isVisible());
    EXPECT_EQ(itemsOf(c().saveTo), (QStringList{"File", "Existing folder"}));
    EXPECT_FALSE(c().conflicts->isVisible());

    pick(c().contents, 3);
    EXPECT_TRUE(model().recursive() && model().batchDownload());
    EXPECT_EQ(itemsOf(c().saveTo), (QStringList{"New folder", "Existing folder"}));
    EXPECT_TRUE(c().batchSection->isVisible());
    EXPECT_FALSE(c().fieldSection->isVisible());
    EXPECT_EQ(c().batchLabel->text(), "Remote files and folders \u2014 one absolute path per line");
    EXPECT_EQ(c().batchEditor->accessibleName(), "Remote file and folder paths, one per line");
    EXPECT_EQ(c().batchEditor->height(), 72);
    EXPECT_EQ(c().batchEditor->font().family(), "DejaVu Sans Mono");
    EXPECT_FALSE(c().keepPartial->isVisible());

    model().setLocalFile(fs::path("/home/ana/new"));
    pick(c().saveTo, 1);
    EXPECT_EQ(model().downloadConflictPolicy(), DownloadConflictPolicy::skip);
    EXPECT_EQ(model().localFile(), std::nullopt);
    EXPECT_TRUE(c().conflicts->isVisible());
    EXPECT_EQ(c().conflictsLabel->text(), "If a file exists");
    EXPECT_EQ(c().localLabel->text(), "Local destination folder");
    EXPECT_EQ(c().localSummary->fullText(), "No folder selected");
    pick(c().conflicts, 1);
    EXPECT_EQ(model().downloadConflictPolicy(), DownloadConflictPolicy::replace);
    pick(c().saveTo, 0);
    EXPECT_EQ(model().downloadConflictPolicy(), std::nullopt);
    EXPECT_FALSE(c().conflicts->isVisible());

    // Back to an upload: everything but the remote text is reset.
    model().setRemotePath("/srv/a\n/srv/b");
    pick(c().direction, 0);
    EXPECT_FALSE(model().recursive() || model().batchDownload());
    EXPECT_FALSE(c().saveTo->isVisible());
    EXPECT_EQ(c().contents->currentText(), "Files (up to 32)");
    EXPECT_EQ(model().remotePath(), "/srv/a\n/srv/b");
}

TEST_F(TransferViewTest, TheFieldsAndSwitchesWriteTheModel)
{
    show();
    QTest::keyClicks(c().remoteField, "/srv/in");
    EXPECT_EQ(model().remotePath(), "/srv/in");
    c().preserveTimes->click();
    EXPECT_TRUE(model().preserveFileTimes());
    c().keepPartial->click();
    EXPECT_TRUE(model().keepPartial());
    EXPECT_EQ(c().note->text(), QString::fromStdString(app::transferNote(model())));
    EXPECT_EQ(c().pathHelp->text(),
              "Resume requires an absolute remote file path with read and write access.");

    model().setDirection(TransferDirection::download);
    model().setBatchDownload(true);
    c().batchEditor->setPlainText("/srv/a\n/srv/b");
    EXPECT_EQ(model().remotePath(), "/srv/a\n/srv/b");

    // Start is offered once a local item is chosen, whatever the remote side holds.
    EXPECT_FALSE(c().start->isEnabled());
    model().setLocalFile(fs::path("/home/ana/items"));
    EXPECT_TRUE(c().start->isEnabled());
    c().start->click();
    ASSERT_EQ(host.started.size(), 1u);
    EXPECT_EQ(host.started[0].remotePaths(), (std::vector<std::string>{"/srv/a", "/srv/b"}));
}

TEST_F(TransferViewTest, TheSummaryDestinationAndMessageAreShownAsPlainText)
{
    show();
    model().setLocalFile(fs::path("/home/ana/a.txt"));
    model().setAdditionalLocalFiles({"/home/ana/b.txt", "/home/ana/c.txt"});
    EXPECT_EQ(c().localSummary->fullText(), "3 selected files");
    EXPECT_EQ(shownTip(c().localSummary), "/home/ana/a.txt\n/home/ana/b.txt\n/home/ana/c.txt");
    EXPECT_EQ(c().fieldLabel->text(), "Existing remote directory");
    EXPECT_EQ(c().remoteField->placeholderText(), "/absolute/path/to/directory");
    EXPECT_EQ(c().remoteField->accessibleName(), "Remote directory path");
    EXPECT_FALSE(c().keepPartial->isVisible());

    host.draft.host = "";
    model().useConfiguration();
    EXPECT_EQ(c().destination->fullText(), "No destination configured");
    host.draft.host = "fe80::1";
    model().useConfiguration();
    EXPECT_EQ(c().destination->fullText(), "[fe80::1]:22");
    EXPECT_EQ(shownTip(c().destination), "fe80::1");

    const std::string remote = "<b>bold</b> from /srv/x";
    model().setMessage(remote);
    EXPECT_EQ(c().message->textFormat(), Qt::PlainText);
    EXPECT_EQ(c().message->text().toStdString(), remote);
    EXPECT_EQ(shownTip(c().message), remote) << "not bold text";
    EXPECT_LE(c().message->maximumHeight(), 2 * c().message->fontMetrics().lineSpacing());
}

TEST(TransferProbes, TheContentRegistersWhileProbingIsOn)
{
    app_test::ensureApplication();
    using app::GridProbes;
    GridProbes::forceEnabled(true);
    {
        app_test::TransferHost host;
        app::FileTransferController controller(
            app::FileTransferModel::Host{.draft = [&host] { return host.draft; }, .startTransfer = {}});
        controller.window().show();
        app_test::drainEventQueue();
        const auto &probes = GridProbes::shared().probes();
        ASSERT_TRUE(probes.contains("area:transfer-content"));
        ASSERT_TRUE(probes.contains("probe:transfer-content"));
        const GridProbes::Probe &area = probes.at("area:transfer-content");
        EXPECT_EQ(area.width, 640);
        EXPECT_EQ(area.height, 720);
        EXPECT_EQ(area.inset, 0);
        const GridProbes::Probe &probe = probes.at("probe:transfer-content");
        EXPECT_EQ(probe.area, "transfer-content");
        EXPECT_EQ(probe.edge, std::nullopt);
    }
    GridProbes::forceEnabled(std::nullopt);
}

} // namespace
