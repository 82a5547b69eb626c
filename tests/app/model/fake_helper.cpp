/*
 * FakeHelper and LaunchTest (fake_helper.h).
 */
#include "fake_helper.h"

#include "../qt_application.h"

#include "app/window/terminal_window_controller.h"

#include <fstream>

namespace app_test {

namespace {

using namespace std::chrono_literals;

constexpr char script[] = R"sh(#!/bin/sh
dir=$(dirname "$0")
last=
for a in "$@"; do last=$a; done
{
  echo launch
  for a in "$@"; do printf 'arg:%s\n' "$a"; done
  env | sort | sed 's/^/env:/'
  [ -n "$last" ] && [ -e "$last" ] && printf 'last:%s %s\n' "$(stat -c %a "$last")" "$(ls -A "$last" | wc -l)"
  echo end
} >> "$dir/record"
case "$1" in -kestrune-sftp-*) [ -e "$dir/leave-resume" ] && cp "$dir/leave-resume" "$2" ;; esac
[ -e "$dir/leave-payload" ] && cp "$dir/leave-payload" "$last"
[ -e "$dir/then" ] && exec "$dir/then" "$@"
echo "fake helper"
[ -e "$dir/hold" ] && exec sleep 60
exit "$(cat "$dir/status" 2>/dev/null || echo 0)"
)sh";

} // namespace

FakeHelper::FakeHelper(const std::filesystem::path &root, std::string name)
    : directory_(root / "prefix" / "libexec" / "kestrune"), name_(std::move(name))
{
    std::filesystem::create_directories(directory_);
    install(path());
}

void FakeHelper::install(const std::filesystem::path &path) const
{
    kit_test::writeFile(path, script);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

std::vector<HelperLaunch> FakeHelper::launches() const
{
    std::vector<HelperLaunch> launches;
    // A start still writing its record is not counted yet.
    HelperLaunch writing;
    std::ifstream in(directory_ / "record");
    for (std::string line; std::getline(in, line);) {
        if (line == "launch")
            writing = {};
        else if (line == "end")
            launches.push_back(std::move(writing));
        else if (line.starts_with("arg:"))
            writing.arguments.push_back(line.substr(4));
        else if (line.starts_with("last:"))
            writing.lastPathState = line.substr(5);
        else if (line.starts_with("env:")) {
            const std::size_t equals = line.find('=');
            writing.environment[line.substr(4, equals - 4)] = line.substr(equals + 1);
        }
    }
    return launches;
}

void FakeHelper::exitWith(int status) const
{
    kit_test::writeFile(directory_ / "status", std::to_string(status) + "\n");
}

void FakeHelper::leavePayload(const std::optional<std::string> &bytes) const
{
    leave("leave-payload", bytes);
}

void FakeHelper::leaveResumeFile(const std::optional<std::string> &bytes) const
{
    leave("leave-resume", bytes);
}

void FakeHelper::leave(const char *file, const std::optional<std::string> &bytes) const
{
    if (bytes)
        kit_test::writeFile(directory_ / file, *bytes);
    else
        std::filesystem::remove(directory_ / file);
}

void FakeHelper::hold(bool held) const
{
    if (held)
        kit_test::writeFile(directory_ / "hold", "");
    else
        std::filesystem::remove(directory_ / "hold");
}

void FakeHelper::continueWith(const std::vector<std::string> &command) const
{
    std::string text = "#!/bin/sh\nexec";
    for (const std::string &word : command)
        text += " '" + word + "'";
    kit_test::writeFile(directory_ / "then", text + "\n");
    std::filesystem::permissions(directory_ / "then", std::filesystem::perms::owner_all);
}

void FakeHelper::remove() const { std::filesystem::remove(path()); }

void LaunchTest::SetUpTestSuite() { ensureApplication(); }

LaunchTest::LaunchTest()
{
    app::AppModelServices services;
    services.helperDirectory = [folder = helper.directory()] { return folder; };
    model = environment.makeModel(std::move(services));
}

bool LaunchTest::ended(app::TerminalSession &session)
{
    return waitUntil([&] { return !session.isRunning() && !session.hasChildProcess(); }, 10s);
}

app::TerminalWindowController &LaunchTest::onlyWindow() const
{
    EXPECT_EQ(model->terminalWindows().size(), 1u);
    return *model->terminalWindows().front();
}

} // namespace app_test
