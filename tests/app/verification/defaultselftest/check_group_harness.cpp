/*
 * The check-group harness (check_group_harness.h).
 */
#include "check_group_harness.h"

#include "../../model/model_environment.h"
#include "../../qt_application.h"

#include <gtest/gtest.h>

#include <exception>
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

} // namespace app_test
