/*
 * The import tests' world (import_fixtures.h).
 */
#include "import_fixtures.h"

#include "app/model/configuration_state.h"

#include "kit/records/session_archive.h"

#include <gtest/gtest.h>

#include <chrono>

namespace app_test {

ImportWorld::ImportWorld(const std::vector<kit::ConnectionProfile> &saved)
{
    ensureApplication();
    if (!saved.empty())
        writeSessions(env_.connectionsFile(), saved);
    model_ = env_.makeModel();
    window_.resize(600, 600);
    window_.show();
    model_->setConfigurationWindow(&window_);
}

std::filesystem::path ImportWorld::sessionsFile(const std::string &name,
                                                const std::vector<kit::ConnectionProfile> &profiles) const
{
    kit::SessionArchive(profiles).write(path(name));
    return path(name);
}

std::filesystem::path ImportWorld::textFile(const std::string &name, const std::string &text) const
{
    kit_test::writeFile(path(name), text);
    return path(name);
}

void ImportWorld::preview(const std::filesystem::path &file)
{
    app::Task<> task =
        model_->previewImportSessions(file, kit::WindowsSessionEncoding::utf8, {}, false, false);
    EXPECT_EQ(failureOf(task), "") << file;
}

std::string failureOf(app::Task<> &task)
{
    // QCoro::waitFor would wait for ever on a task that throws.
    std::string failure;
    bool finished = false;
    const auto watch = [&]() -> app::Task<> {
        try {
            co_await task;
        } catch (const std::exception &error) {
            failure = app::ConfigurationState::errorDescription(error);
        }
        finished = true;
    };
    app::Task<> watching = watch();
    EXPECT_TRUE(waitUntil([&] { return finished; }, std::chrono::seconds(10))) << "the import never finished";
    return failure;
}

QPushButton *buttonNamed(const app::PromptSheet &sheet, const QString &title)
{
    for (QPushButton *button : sheet.buttons())
        if (button->text() == title)
            return button;
    return nullptr;
}

} // namespace app_test
