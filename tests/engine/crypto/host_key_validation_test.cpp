/*
 * kx_validate_host_key against independent judges: keys freshly made by ssh-keygen and openssl,
 * the oracle's table of crafted blobs (fixtures/host_key_oracle.py, which computes every expected
 * cache text itself) and libsodium's verdict on Ed25519 points; then the size limits, read
 * beside an inaccessible page to show that nothing past a limit is touched.
 */
#include "tidewell/kx.h"
#include "../../shared/test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

struct OracleCase {
    bool accept;
    std::string keytype;
    std::vector<unsigned char> blob;
    std::string text; // cache text, or the expression for CA cases
    std::string label;
};

std::vector<unsigned char> fromHex(const std::string &hex)
{
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::vector<std::string> splitTabs(const std::string &line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

/* Runs the oracle in a fresh temporary folder (its key files go there) and reads its cases. */
std::vector<OracleCase> oracle(const std::string &mode, const std::string &argument = "")
{
    std::string dir_template = (std::filesystem::temp_directory_path() / "hostkeysXXXXXX").string();
    EXPECT_NE(mkdtemp(dir_template.data()), nullptr);
    std::string command = "/usr/bin/python3 " + test_support::testData() + "/host_key_oracle.py " + mode +
                          " '" + (argument.empty() ? dir_template : argument) + "'";
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    EXPECT_NE(p, nullptr);
    char buf[65536];
    for (size_t n; p && (n = fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    EXPECT_EQ(p ? pclose(p) : -1, 0) << command;
    std::filesystem::remove_all(dir_template);

    std::vector<OracleCase> cases;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> f = splitTabs(line);
        EXPECT_EQ(f.size(), 5u) << line;
        if (f.size() == 5)
            cases.push_back({f[0] == "accept", f[1], fromHex(f[2]), f[3], f[4]});
    }
    return cases;
}

int validate(const OracleCase &c)
{
    if (c.keytype == "CA")
        return kx_validate_host_ca(c.blob.data(), c.blob.size(), c.text.c_str());
    return kx_validate_host_key(c.keytype.c_str(), c.blob.data(), c.blob.size(), c.text.c_str());
}

void expectVerdicts(const std::vector<OracleCase> &cases, size_t min_accepted)
{
    size_t accepted = 0;
    for (const OracleCase &c : cases) {
        EXPECT_EQ(validate(c), c.accept ? 1 : 0) << c.label;
        accepted += c.accept;
    }
    EXPECT_GE(accepted, min_accepted);
}

/* The edwards25519 base point as a key, from the crafted table. */
OracleCase ed25519Generator()
{
    for (OracleCase &c : oracle("crafted"))
        if (c.label == "ssh-ed25519 generator")
            return c;
    ADD_FAILURE() << "no generator case";
    return {};
}

/* A readable region whose last byte is followed by an inaccessible page. */
class GuardedBuffer {
public:
    explicit GuardedBuffer(size_t len)
    {
        size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        span_ = (len + page - 1) / page * page + page;
        base_ = static_cast<unsigned char *>(
            mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(base_ + span_ - page, page, PROT_NONE);
        data_ = base_ + span_ - page - len;
    }
    ~GuardedBuffer() { munmap(base_, span_); }
    unsigned char *data() { return data_; }
    char *chars() { return reinterpret_cast<char *>(data_); }

private:
    unsigned char *base_, *data_;
    size_t span_;
};

} // namespace

TEST(HostKeyValidation, AcceptsFreshKeysAndRefusesTheirAlteredCacheTexts)
{
    // Every kind made by ssh-keygen and openssl, each also with its cache text in upper case,
    // with its fields rotated and with one byte after its blob.
    expectVerdicts(oracle("real"), 10);
}

TEST(HostKeyValidation, JudgesTheCraftedTable) { expectVerdicts(oracle("crafted"), 15); }

TEST(HostKeyValidation, AgreesWithLibsodiumOnEd25519Points) { expectVerdicts(oracle("sodium", "200"), 200); }

TEST(HostCaValidation, AcceptsOnlyItsKeyTypesWithAnExpressionThatParses)
{
    // Fresh keys of every kind, DSA and Ed448 refused whatever the expression; expressions that
    // do not parse, lengths 1024 and 1025, and the refusals of the key rules.
    expectVerdicts(oracle("ca"), 16);
}

TEST(HostKeyValidation, LimitsAreMeasuredWithoutReadingPastThem)
{
    OracleCase generator = ed25519Generator();
    const OracleCase *ed = &generator;
    ASSERT_EQ(validate(*ed), 1);

    // A blob of 0 or 4097 bytes is refused before any byte is read.
    GuardedBuffer none(0);
    EXPECT_EQ(kx_validate_host_key("ssh-ed25519", none.data(), 0, ed->text.c_str()), 0);
    EXPECT_EQ(kx_validate_host_key("ssh-ed25519", none.data(), 4097, ed->text.c_str()), 0);
    EXPECT_EQ(kx_validate_host_key("ssh-ed25519", nullptr, ed->blob.size(), ed->text.c_str()), 0);

    // A key type of 65 or a cache text of 8193 characters, not terminated before the guard page.
    GuardedBuffer keytype(65), cache(8193);
    memset(keytype.data(), 'a', 65);
    memset(cache.data(), '0', 8193);
    EXPECT_EQ(kx_validate_host_key(keytype.chars(), ed->blob.data(), ed->blob.size(), ed->text.c_str()), 0);
    EXPECT_EQ(kx_validate_host_key("ssh-ed25519", ed->blob.data(), ed->blob.size(), cache.chars()), 0);
    EXPECT_EQ(kx_validate_host_key(nullptr, ed->blob.data(), ed->blob.size(), ed->text.c_str()), 0);
    EXPECT_EQ(kx_validate_host_key("ssh-ed25519", ed->blob.data(), ed->blob.size(), nullptr), 0);
}

TEST(HostCaValidation, LimitsAreMeasuredWithoutReadingPastThem)
{
    OracleCase generator = ed25519Generator();
    const OracleCase *ed = &generator;
    ASSERT_EQ(kx_validate_host_ca(ed->blob.data(), ed->blob.size(), "db-*"), 1);

    GuardedBuffer none(0), expr(1025);
    EXPECT_EQ(kx_validate_host_ca(none.data(), 0, "db-*"), 0);
    EXPECT_EQ(kx_validate_host_ca(none.data(), 4097, "db-*"), 0);
    memset(expr.data(), 'a', 1025);
    EXPECT_EQ(kx_validate_host_ca(ed->blob.data(), ed->blob.size(), expr.chars()), 0);
    EXPECT_EQ(kx_validate_host_ca(ed->blob.data(), ed->blob.size(), nullptr), 0);
    EXPECT_EQ(kx_validate_host_ca(nullptr, ed->blob.size(), "db-*"), 0);
}
