/*
 * A temporary helper-storage folder for the storage tests: every variable that moves the
 * storage (ZIVADURO, HOME, XDG_CONFIG_HOME, the MORVA overrides) is saved, cleared and put back,
 * and ZIVADURO points at <tmp>/root. Small file helpers, a session setting as stored, and a
 * python3 runner for oracles.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/memory.h"
#include "base/strutils.h"
#include "settings/settings_io.h"
#include "storage/name_listing.h"
#include "storage/session_settings.h"
#include "storage/storage_paths.h"

namespace storage_test {

namespace fs = std::filesystem;

inline const char *const moved_by[] = {
    "ZIVADURO",        "HOME",          "XDG_CONFIG_HOME", "MORVASSHHOSTKEYS",
    "MORVASSHHOSTCAS", "MORVASESSIONS", "MORVARANDOMSEED"};

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *name : moved_by) {
            if (const char *value = getenv(name))
                saved_[name] = value;
            unsetenv(name);
        }
        char dir[] = "/tmp/storageXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        tmp_ = dir;
        root_ = tmp_ / "root";
        setenv("ZIVADURO", root_.c_str(), 1);
    }

    void TearDown() override
    {
        for (const char *name : moved_by)
            unsetenv(name);
        for (const auto &[name, value] : saved_)
            setenv(name.c_str(), value.c_str(), 1);
        fs::remove_all(tmp_);
    }

    static std::string itemPath(StorageItem item, const char *name = nullptr)
    {
        char *path = make_filename(item, name);
        std::string result = path;
        sfree(path);
        return result;
    }

    static void writeFile(const fs::path &path, const std::string &contents)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << contents;
    }

    /* The file's bytes, or nothing when it does not exist. */
    static std::optional<std::string> readFile(const fs::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::nullopt;
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    static mode_t permissions(const fs::path &path)
    {
        struct stat st;
        EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    }

    /* Hands the file to another user; the tests run as root, as CI does. */
    static void giveAway(const fs::path &path)
    {
        ASSERT_EQ(geteuid(), 0u) << "the foreign-owner cases need root";
        ASSERT_EQ(lchown(path.c_str(), 65534, 65534), 0) << path;
    }

    /* In folder, "link" to a file outside and "foreign", a file of another user; both hold
     * contents, and neither may be read as the storage's own. */
    void plantUnsafeEntries(const fs::path &folder, const std::string &contents) const
    {
        writeFile(tmp_ / "outside", contents);
        fs::create_directories(folder);
        fs::create_symlink(tmp_ / "outside", folder / "link");
        writeFile(folder / "foreign", contents);
        giveAway(folder / "foreign");
    }

    /* Runs body in a child process whose files may grow to at most limit bytes (a write past it
     * fails with EFBIG), its standard error going to the file report; the child's exit status,
     * which is body's result. */
    template <typename Body>
    static int withFileSizeLimit(rlim_t limit, const fs::path &report, Body body)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            signal(SIGXFSZ, SIG_IGN);
            const struct rlimit rl = {limit, limit};
            setrlimit(RLIMIT_FSIZE, &rl);
            if (!freopen(report.c_str(), "w", stderr))
                _exit(100);
            const int result = body();
            fflush(stderr);
            _exit(result);
        }
        int status;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status));
        return WEXITSTATUS(status);
    }

    /* The decoded names listed in a folder, sorted. */
    static std::vector<std::string> listed(StorageItem folder)
    {
        std::vector<std::string> names;
        name_listing *listing = enum_dir_start(folder);
        strbuf *name = strbuf_new();
        while (enum_dir_next(listing, name)) {
            names.emplace_back(name->text, name->len);
            strbuf_shrink_to(name, 0);
        }
        strbuf_free(name);
        enum_dir_finish(listing);
        std::sort(names.begin(), names.end());
        return names;
    }

    /* The stored text of key in the session, or "<absent>"; "<no file>" when it cannot open. */
    static std::string storedSetting(const char *session, const char *key)
    {
        settings_r *handle = open_settings_r(session);
        if (!handle)
            return "<no file>";
        char *value = read_setting_s(settings_r_source(handle), key);
        std::string result = value ? value : "<absent>";
        sfree(value);
        close_settings_r(handle);
        return result;
    }

    /* Runs /usr/bin/python3 on a script with the arguments; its standard output. */
    static std::string python(const std::string &script, const std::string &args = "")
    {
        const fs::path file =
            fs::temp_directory_path() / ("storage_oracle_" + std::to_string(getpid()) + ".py");
        std::ofstream(file) << script;
        const std::string command = "/usr/bin/python3 " + file.string() + " " + args;
        FILE *pipe = popen(command.c_str(), "r");
        std::string out;
        char buf[4096];
        size_t n;
        while (pipe && (n = fread(buf, 1, sizeof(buf), pipe)) > 0)
            out.append(buf, n);
        EXPECT_TRUE(pipe && pclose(pipe) == 0) << command;
        fs::remove(file);
        return out;
    }

    fs::path tmp_;
    fs::path root_;

private:
    std::map<std::string, std::string> saved_;
};

} // namespace storage_test
