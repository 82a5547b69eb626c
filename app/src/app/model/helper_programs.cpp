/*
 * The connection helper's folder from the running executable's, and the local terminal's shell
 * from the environment and the password database (helper_programs.h).
 */
#include "app/model/helper_programs.h"

#include <QCoreApplication>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace app {

namespace {

std::optional<std::string> nonEmpty(const char *text)
{
    return text && *text ? std::optional<std::string>(text) : std::nullopt;
}

std::optional<std::string> accountShellOfRealUser()
{
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return nonEmpty(found->pw_shell);
}

} // namespace

std::filesystem::path helperDirectoryBeside(const std::filesystem::path &executableDirectory)
{
    return executableDirectory.parent_path() / "libexec" / "kestrune";
}

std::filesystem::path installedHelperDirectory()
{
    return helperDirectoryBeside(QCoreApplication::applicationDirPath().toStdString());
}

LocalShell localShellFor(bool selfVerification, const std::optional<std::string> &shellVariable,
                         const std::optional<std::string> &accountShell)
{
    if (selfVerification)
        return {"/bin/bash", {"--posix", "-i"}, {"ENV"}, "set enable-bracketed-paste off\n"};
    if (shellVariable && !shellVariable->empty())
        return {*shellVariable, {"-l"}};
    if (accountShell && !accountShell->empty())
        return {*accountShell, {"-l"}};
    return {"/bin/sh", {"-l"}};
}

LocalShell localShell(bool selfVerification)
{
    return localShellFor(selfVerification, nonEmpty(std::getenv("SHELL")), accountShellOfRealUser());
}

} // namespace app
