/*
 * The File Transfer window on a real X server with a window manager, at the default font: the
 * first form, and the download that shows the most rows (both extra pickers and the batch
 * editor), each with a two-line message, show every control whole, wrapping texts get their
 * lines, and nothing reaches outside its parent or the 640 x 720 content.
 */
#include "widget_fit.h"
#include "x_application.h"

#include "../app/qt_application.h"

#include "app/filetransfer/file_transfer_controller.h"
#include "app/filetransfer/file_transfer_form.h"
#include "app/filetransfer/file_transfer_view.h"

#include <gtest/gtest.h>

#include <QLayout>
#include <QTest>

#include <functional>
#include <string>

namespace {

using kit::DownloadConflictPolicy;
using kit::TransferDirection;

TEST(FileTransferFit, TheFixedFormShowsEveryControlWhole)
{
    ASSERT_NE(app_test::xDisplay(), nullptr) << app_test::xStartFailure();
    app::FileTransferController controller(app::FileTransferModel::Host{
        .draft =
            [] {
                return kit::ConnectionProfile("files", kit::ConnectionKind::ssh,
                                              "a-rather-long-host-name.files.example.org", 2222, "ana", "",
                                              9600);
            },
        .startTransfer = {}});
    app::FileTransferModel &model = controller.model();
    QWidget &window = controller.window();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const app::FileTransferView &view = controller.view();
    EXPECT_EQ(view.size(), QSize(640, 720));

    const std::pair<const char *, std::function<void()>> states[] = {
        {"first form", [] {}},
        {"upload with a kept partial file",
         [&] {
             model.setKeepPartial(true);
             model.setLocalFile(std::filesystem::path("/home/ana/Documents/quarterly-report-final.pdf"));
         }},
        {"download into an existing folder, files and folders",
         [&] {
             app::chooseDirection(model, TransferDirection::download);
             app::chooseContents(model, app::TransferContents::mixed);
             app::chooseSaveTo(model, true);
             model.setDownloadConflictPolicy(DownloadConflictPolicy::replace);
             model.setRemotePath("/srv/a\n/srv/b\n/srv/c\n/srv/d");
         }},
    };
    for (const auto &[name, set] : states) {
        SCOPED_TRACE(name);
        set();
        model.setMessage("Select at most 32 remote download files. Uploads use one remote destination. "
                         "Choose an SSH destination in Configuration, then Use Configuration.");
        app_test::drainEventQueue();
        EXPECT_LE(view.layout()->minimumSize().height(), 720);
        for (const std::string &problem : app_test::clippedUnder(&view))
            ADD_FAILURE() << problem;
    }
}

} // namespace
