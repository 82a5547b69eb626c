/*
 * SingleInstance over sockets in a temporary folder: the first claim listens, a second one is
 * forwarded and makes the first ask for its configuration window, and a socket left by an
 * instance that died is taken over.
 */
#include "../../kit/kit_test_support.h"
#include "../qt_application.h"

#include "app/shell/single_instance.h"

#include <gtest/gtest.h>

#include <QLocalServer>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;
using app::SingleInstance;

namespace {

class SingleInstanceTest : public testing::Test {
protected:
    static void SetUpTestSuite() { app_test::ensureApplication(); }

    kit_test::TemporaryFolder folder;
    QString path = QString::fromStdString((folder / "instance").string());
};

TEST_F(SingleInstanceTest, ALaterStartIsForwardedToTheRunningOne)
{
    SingleInstance running(path);
    int reopened = 0;
    QObject::connect(&running, &SingleInstance::reopenRequested, [&] { ++reopened; });
    ASSERT_EQ(running.claim(), SingleInstance::Claim::primary);

    // The second start blocks on its connection while the first serves it from its own loop,
    // as two processes would; here the event loop runs between the two.
    SingleInstance later(path);
    EXPECT_EQ(later.claim(), SingleInstance::Claim::forwarded);
    EXPECT_TRUE(app_test::waitUntil([&] { return reopened == 1; }, 2s));

    SingleInstance third(path);
    EXPECT_EQ(third.claim(), SingleInstance::Claim::forwarded);
    EXPECT_TRUE(app_test::waitUntil([&] { return reopened == 2; }, 2s));
}

TEST_F(SingleInstanceTest, ASocketLeftBehindIsTakenOver)
{
    // A bound socket file that nobody listens on any more.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.toStdString();
    std::copy(name.begin(), name.end(), address.sun_path);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    close(fd);

    SingleInstance instance(path);
    EXPECT_EQ(instance.claim(), SingleInstance::Claim::primary);
    SingleInstance later(path);
    EXPECT_EQ(later.claim(), SingleInstance::Claim::forwarded);
}

TEST_F(SingleInstanceTest, AnUnusableFolderLetsTheProgramRunAlone)
{
    SingleInstance instance(QString::fromStdString((folder / "missing" / "instance").string()));
    EXPECT_EQ(instance.claim(), SingleInstance::Claim::unavailable);
}

} // namespace
