/*
 * The world a test starts the built kestrune in: only a PATH, the offscreen platform and the
 * program's home, configuration, data and runtime folders inside the test's own folder.
 */
#pragma once

#include <QProcessEnvironment>

#include <filesystem>
#include <sys/stat.h>

namespace app_test {

// Makes the four folders in `root` (the runtime folder private, as a session's is) and answers
// the environment naming them.
inline QProcessEnvironment privateWorld(const std::filesystem::path &root)
{
    QProcessEnvironment environment;
    environment.insert("PATH", "/usr/bin:/bin");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    for (const auto &[name, folder] : {std::pair{"HOME", "home"},
                                       {"XDG_CONFIG_HOME", "config"},
                                       {"XDG_DATA_HOME", "data"},
                                       {"XDG_RUNTIME_DIR", "runtime"}}) {
        std::filesystem::create_directory(root / folder);
        environment.insert(name, QString::fromStdString((root / folder).string()));
    }
    ::chmod((root / "runtime").c_str(), 0700);
    return environment;
}

} // namespace app_test
