/*
 * A fake helper for the model's launch tests: a shell script installed as
 * <folder>/libexec/kestrune/<name> (trelk unless named) that appends its arguments, environment
 * and the state of the path its last argument names to a record file, leaves a payload at that
 * path and a resume file at the one after a leading resume option when told to, prints one line,
 * then exits with the status last set (or keeps running while held), unless told to become
 * another program after recording itself. Also a
 * model fixture whose AppModel looks for its helper there and shows windows without a display.
 */
#pragma once

#include "model_environment.h"

#include "app/application/app_model.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace app_test {

// One start of the fake helper as it recorded itself.
struct HelperLaunch {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    // What the last argument named as the helper started: its octal mode and number of entries
    // ("700 0" for an empty private folder), or nothing when there was nothing.
    std::optional<std::string> lastPathState;
    bool has(const std::string &key) const { return environment.contains(key); }
};

class FakeHelper {
public:
    explicit FakeHelper(const std::filesystem::path &root, std::string name = "trelk");

    const std::filesystem::path &directory() const { return directory_; }
    std::filesystem::path path() const { return directory_ / name_; }
    // Every start that has finished its record, oldest first.
    std::vector<HelperLaunch> launches() const;
    void exitWith(int status) const;
    // Each start writes these bytes to the path of its last argument (none: writes nothing).
    void leavePayload(const std::optional<std::string> &bytes) const;
    // Each start whose first argument is a resume option writes these bytes to the path after
    // it (none: writes nothing).
    void leaveResumeFile(const std::optional<std::string> &bytes) const;
    // While held, each start keeps running until it is stopped.
    void hold(bool held) const;
    // After recording itself each start execs this command (no quotes in its words), which
    // gets the start's arguments after its own.
    void continueWith(const std::vector<std::string> &command) const;
    void remove() const;
    // The fake as a user's shell script, for the local terminal.
    void install(const std::filesystem::path &path) const;

private:
    void leave(const char *file, const std::optional<std::string> &bytes) const;

    std::filesystem::path directory_;
    std::string name_;
};

// An environment variable set (or, with no value, removed) for one test.
class ScopedVariable {
public:
    ScopedVariable(const char *name, const std::optional<std::string> &value) : name_(name)
    {
        if (const char *old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;
    ~ScopedVariable()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char *name_;
    std::optional<std::string> old_;
};

// A model over a user store (no verification run) whose helper is the fake.
class LaunchTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    LaunchTest();

    // Runs the event loop until the session has ended and handled its child's exit.
    static bool ended(app::TerminalSession &session);
    app::TerminalWindowController &onlyWindow() const;

    ModelEnvironment environment{ModelEnvironment::Store::user};
    FakeHelper helper{environment.root()};
    std::unique_ptr<app::AppModel> model;
};

} // namespace app_test
