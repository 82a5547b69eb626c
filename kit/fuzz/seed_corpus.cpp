/*
 * Writes the kit fuzz targets' seed corpora (corpus/<target>/): registry exports in the forms the
 * reader meets (the first byte picks the code page), and sessions files written by SessionArchive
 * itself, agent replies, and event-channel streams of frames the helper side writes. Run by hand
 * when an input form changes: kit_fuzz_seeds kit/fuzz/corpus
 */
#include "kit/channel/helper_message.h"
#include "kit/records/session_archive.h"
#include "kit/windows/windows_session_encoding.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace kit;

namespace {

std::filesystem::path root;

void seed(const std::string &target, const std::string &name, const std::string &bytes)
{
    std::filesystem::create_directories(root / target);
    std::ofstream(root / target / name, std::ios::binary) << bytes;
}

// The first byte of a registry input: the index of its code page in the picker's order.
std::string withPage(WindowsSessionEncoding encoding, const std::string &bytes)
{
    const auto cases = allCases<WindowsSessionEncoding>();
    for (std::size_t i = 0; i < cases.size(); ++i)
        if (cases[i] == encoding)
            return std::string(1, static_cast<char>(i)) + bytes;
    return bytes;
}

// UTF-16 little-endian with its mark, of ASCII text.
std::string utf16le(const std::string &ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii)
        out += std::string{c, '\0'};
    return out;
}

const std::string sessionExport = "Windows Registry Editor Version 5.00\r\n"
                                  "\r\n"
                                  "; a saved session\r\n"
                                  "[HKEY_CURRENT_USER\\Software\\Morva\\Sessions\\Web%20Server]\r\n"
                                  "\"HostName\"=\"web.example\"\r\n"
                                  "\"LogFileName\"=\"C:\\\\Logs\\\\s \\\"1\\\".log\"\r\n"
                                  "\"PortNumber\"=dword:00000016\r\n"
                                  "\"Signed\"=dword:ffffffff\r\n"
                                  "\"Blob\"=hex:01,02,\\\r\n"
                                  "  03,04\r\n"
                                  "\"Multi\"=hex(7):41,00,00,\r\n"
                                  "@=\"\"\r\n"
                                  "\r\n"
                                  "[HKEY_CURRENT_USER\\Software\\Morva\\SshHostKeys]\r\n"
                                  "\"ssh-ed25519@22:host\"=\"0x1f,0x2e\"\r\n";

void registrySeeds()
{
    seed("registry", "sessions", withPage(WindowsSessionEncoding::utf8, sessionExport));
    seed("registry", "utf16", withPage(WindowsSessionEncoding::western, utf16le(sessionExport)));
    seed("registry", "regedit4",
         withPage(WindowsSessionEncoding::western, "REGEDIT4\r[K]\r\"a\"=\"caf\xE9\"\r\"b\"=dword:1"));
    seed("registry", "marks",
         withPage(WindowsSessionEncoding::japanese,
                  "\xEF\xBB\xBFREGEDIT4\n[K\u0301]\n\"\u00e9\"=\"\\\u0301\"\n"));
}

void sessionSeeds()
{
    ConnectionProfile web("web", ConnectionKind::ssh, "web.example", 2222, "me", "", 9600, Uuid::random());
    ConnectionProfile blank("", ConnectionKind::telnet, "db1", std::nullopt, "", "", 9600, Uuid::random());
    ConnectionProfile defaults(std::string(SessionArchive::defaultSettingsName), ConnectionKind::ssh, "",
                               std::nullopt, "", "", 9600, SessionArchive::defaultSettingsID);
    defaults.terminal = TerminalOptions{};
    defaults.connection = ConnectionOptions{};
    defaults.logging = LoggingOptions{};
    seed("session_archive", "one", SessionArchive({web}).encoded());
    seed("session_archive", "three", SessionArchive({web, blank, defaults}).encoded());
}

// A 32-bit length, then the bytes, as the agent protocol writes strings.
std::string wireString(const std::string &bytes)
{
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>(bytes.size() >> shift);
    return out + bytes;
}

void agentSeeds()
{
    const std::string key = wireString("ssh-ed25519") + wireString(std::string(32, '\x11'));
    const std::string certificate =
        wireString("ssh-ed25519-cert-v01@openssh.com") + wireString(std::string(32, '\x07')) +
        wireString(std::string(32, '\x11')) + std::string(8, '\0') + std::string("\0\0\0\1", 4) +
        wireString("me") + wireString(wireString("me")) + std::string(8, '\0') + std::string(8, '\xff') +
        wireString("") + wireString("") + wireString("") + wireString(key) +
        wireString(std::string(64, '\x22'));
    seed("agent_reply", "identities",
         "\x0c" + std::string("\0\0\0\2", 4) + wireString(key) + wireString("laptop key") +
             wireString(certificate) + wireString("signed \xc3\xa9"));
    seed("agent_reply", "success", "\x06");
    seed("agent_reply", "confirmation", "Sign with ssh-ed25519 SHA256:abc for test@host\n");
}

void channelSeeds()
{
    const auto stream = [](const std::vector<HelperMessage> &messages) {
        std::string bytes(1, '\x10'); // sixteen bytes at a time
        for (const auto &message : messages) {
            const auto frame = message.frame();
            bytes.append(reinterpret_cast<const char *>(frame.data()), frame.size());
        }
        return bytes;
    };
    const std::vector<SSHDialogItem> items{{SSHDialogItem::Kind::paragraph, "The server's key:"},
                                           {SSHDialogItem::Kind::informationBlob, "SHA256:abc"}};
    SSHAuthenticationRequest login{7,    SSHAuthenticationRequest::Scope::destination,
                                   true, true,
                                   true, "Login",
                                   "",   {{"Password: ", false}}};
    seed("helper_message", "small",
         stream({{HelperMessage::Event{"Connected to web.example \x1b[1m"}},
                 {HelperMessage::RekeyCapability{1}},
                 {HelperMessage::RekeyResult{2}},
                 {HelperMessage::SerialBreakResult{5}},
                 {HelperMessage::SerialReady{}}}));
    seed("helper_message", "requests",
         stream({{SSHHostKeyRequest{3, false, "web.example", 22, "ssh-ed25519", items}},
                 {login},
                 {SSHAlgorithmWarning{4, true, SSHAlgorithmWarning::Kind::weakAlgorithm, items}}}));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kit_fuzz_seeds CORPUS_ROOT\n");
        return 2;
    }
    root = argv[1];
    registrySeeds();
    sessionSeeds();
    agentSeeds();
    channelSeeds();
    return 0;
}
