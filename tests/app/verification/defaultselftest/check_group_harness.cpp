/*
 * The check-group harness (check_group_harness.h).
 */
#include "check_group_harness.h"

#include "../../model/model_environment.h"
#include "../../qt_application.h"

#include "app/application/app_model.h"
#include "app/shell/kestrune_app.h"
#include "app/tasks/task_sleeps.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>

namespace app_test {

namespace {

// What the group's coroutine holds. A group still running at the deadline keeps it, and with
// it the model, alive: its frame may still resume and reach both.
struct GroupRun {
    std::unique_ptr<app::AppModel> model;
    CheckGroupReport report;
    app::verification::Check check;
};

// Parameters, not captures: they live in the coroutine's own frame.
app::Task<> onOwnModel(CheckGroup group, std::filesystem::path helperFolder,
                       const app::verification::Check &check)
{
    app::AppModelServices services;
    services.helperDirectory = [helperFolder] { return helperFolder; };
    auto model = std::make_unique<app::AppModel>(std::move(services));
    app::Task<> checking = group(*model, check);
    co_await checking;
}

} // namespace

CheckGroupReport runCheckGroup(const CheckGroup &group, std::chrono::milliseconds deadline)
{
    ensureApplication();
    const ModelEnvironment environment(ModelEnvironment::Store::appStore);
    auto run = std::make_shared<GroupRun>();
    run->model = environment.makeModel();
    run->check = [report = &run->report](bool passed, const std::string &sentence) {
        (passed ? report->passes : report->failures).push_back(sentence);
    };
    const app::Task<> task = app::startNow([run, group]() -> app::Task<> {
        try {
            co_await group(*run->model, run->check);
        } catch (const std::exception &error) {
            run->report.thrown = error.what();
        } catch (...) {
            run->report.thrown = "an exception of no standard type";
        }
        run->report.finished = true;
    });
    waitUntil([&run] { return run->report.finished; }, deadline);
    return run->report;
}

void expectGroupPasses(const CheckGroupReport &report)
{
    for (const std::string &sentence : report.failures)
        ADD_FAILURE() << "FAIL " << sentence;
    if (report.thrown)
        ADD_FAILURE() << "the group threw: " << *report.thrown;
    if (!report.finished)
        ADD_FAILURE() << "the group did not finish";
}

CheckGroupReport runCheckGroupUnder(const CheckGroup &group, QObject &filter)
{
    ensureApplication();
    qApp->installEventFilter(&filter);
    CheckGroupReport report = runCheckGroup(group);
    qApp->removeEventFilter(&filter);
    return report;
}

void expectOnlyFailing(const CheckGroupReport &report, const std::vector<std::string> &all,
                       const std::vector<std::string> &failing)
{
    std::vector<std::string> others;
    std::ranges::copy_if(all, std::back_inserter(others), [&](const std::string &sentence) {
        return std::ranges::find(failing, sentence) == failing.end();
    });
    EXPECT_EQ(report.failures, failing);
    EXPECT_EQ(report.passes, others);
    EXPECT_FALSE(report.thrown);
    EXPECT_TRUE(report.finished);
}

CheckGroupReport runCheckGroupWithHelper(const CheckGroup &group, std::filesystem::path helperFolder,
                                         std::chrono::milliseconds deadline)
{
    return runCheckGroup(
        [group, helperFolder](app::AppModel &, const app::verification::Check &check) {
            return onOwnModel(group, helperFolder, check);
        },
        deadline);
}

CheckGroupLeftovers runCheckGroupCountingLeftovers(const CheckGroup &group)
{
    CheckGroupLeftovers leftovers;
    leftovers.report =
        runCheckGroup([&](app::AppModel &model, const app::verification::Check &check) -> app::Task<> {
            // Awaited by name: gcc 12 destroys temporaries of a co_await operand twice.
            app::Task<> checking = group(model, check);
            co_await checking;
            leftovers.windows = model.terminalWindows().size();
            leftovers.running = model.runningSessions().size();
        });
    return leftovers;
}

CheckGroupLeftovers runCheckGroupInApplication(const CheckGroup &group, std::chrono::milliseconds deadline)
{
    CheckGroupLeftovers leftovers;
    leftovers.report = runCheckGroup(
        [&](app::AppModel &, const app::verification::Check &check) -> app::Task<> {
            auto kestrune = std::make_unique<app::KestruneApp>();
            kestrune->showConfigurationWindow();
            co_await app::yieldOnce();
            app::Task<> checking = group(kestrune->model(), check);
            co_await checking;
            leftovers.windows = kestrune->model().terminalWindows().size();
            leftovers.running = kestrune->model().runningSessions().size();
        },
        deadline);
    return leftovers;
}

} // namespace app_test
