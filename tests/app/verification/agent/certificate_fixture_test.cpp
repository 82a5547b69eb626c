/*
 * The certificate scenario's fixture record: its "root" must be the very folder the fixture file
 * lies in, spelled plainly, since every key path is built on it; another folder, even one inside
 * it, or a spelling through ".." is refused before anything is read from it.
 */
#include "app/verification/agent/agent_certificate_frame.h"

#include "kit/base/profile_error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include <stdlib.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using app::verification::readCertificateFixture;

constexpr char variable[] = "APP_CONNECTION_FIXTURE_INFO";

// A certificates fixture folder as the driver makes it, named to the scenario; removed at the end.
class FixtureFolder {
public:
    FixtureFolder()
    {
        std::string pattern = "/tmp/tidewell-certificates-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        fs::create_directory(path_ / "remote");
        ::setenv(variable, (path_ / "fixture.json").c_str(), 1);
    }
    ~FixtureFolder()
    {
        ::unsetenv(variable);
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    void write(const std::string &root) const
    {
        std::ofstream(path_ / "fixture.json")
            << R"({"root": ")" << root
            << R"(", "port": 2222, "username": "test", "fingerprint": "SHA256:x"})";
    }
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

std::string refusal(const FixtureFolder &folder, const std::string &root)
{
    folder.write(root);
    try {
        readCertificateFixture();
    } catch (const kit::ProfileError &error) {
        return error.message();
    }
    return "accepted";
}

TEST(CertificateFixtureTest, RootMustBeTheFixtureFoldersOwnPlainSpelling)
{
    const FixtureFolder folder;
    const std::string own = folder.path().string();
    const std::string escaped = "Certificate fixture escaped private root";
    const struct {
        const char *name;
        std::string root;
        std::string expected;
    } cases[] = {
        {"its own folder", own, "accepted"},
        {"a folder inside it", own + "/remote", escaped},
        {"its own folder through ..", own + "/remote/..", escaped},
        {"its parent", "/tmp", escaped},
        {"a trailing slash", own + "/", escaped},
    };
    for (const auto &c : cases)
        EXPECT_EQ(refusal(folder, c.root), c.expected) << c.name;
}

TEST(CertificateFixtureTest, KeepsTheRecordOfTheAcceptedFile)
{
    const FixtureFolder folder;
    folder.write(folder.path().string());
    const auto fixture = readCertificateFixture();
    EXPECT_EQ(fixture.root, folder.path());
    EXPECT_EQ(fixture.port, 2222);
    EXPECT_EQ(fixture.username, "test");
    EXPECT_EQ(fixture.fingerprint, "SHA256:x");
}

TEST(CertificateFixtureTest, AFileOutsideACertificatesFolderIsMissing)
{
    const FixtureFolder folder;
    ::setenv(variable, "/tmp/fixture.json", 1);
    try {
        readCertificateFixture();
        FAIL() << "accepted";
    } catch (const kit::ProfileError &error) {
        EXPECT_EQ(error.message(), "Missing private agent-certificate fixture");
    }
}

} // namespace
