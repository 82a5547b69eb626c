/*
 * The forwarded confirmation's remote command: the signer path pasted between single quotes,
 * twice, and refused whenever a byte of it could end the quotes or reach the shell otherwise.
 */
#include "app/verification/agent/forwarded_confirmation_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::verification::forwardedConfirmationCommand;

TEST(ForwardedConfirmationCommand, PastesAPlainPathTwiceBetweenQuotes)
{
    const std::string path = "/tmp/tidewell-run-a1_B2/store.d/confirmation-signer.pub";
    EXPECT_EQ(forwardedConfirmationCommand(path),
              "/usr/bin/ssh-add -T '" + path + "' && printf 'FORWARD_ALLOWED\\n'; if /usr/bin/ssh-add -T '" +
                  path + "'; then printf 'UNEXPECTED_ALLOW\\n'; else printf 'FORWARD_DENIED\\n'; fi");
}

TEST(ForwardedConfirmationCommand, RefusesEveryPathTheShellCouldReadOtherwise)
{
    const std::vector<std::string> refused{"/tmp/a'b.pub",
                                           "/tmp/a'; touch /tmp/owned; '.pub",
                                           "/tmp/a\nb.pub",
                                           "/tmp/a\tb.pub",
                                           std::string("/tmp/a\0b.pub", 12),
                                           "/tmp/a b.pub",
                                           "/tmp/$(id).pub",
                                           "/tmp/a\\b.pub",
                                           "/tmp/\xcf\x89.pub",
                                           ""};
    for (const std::string &path : refused)
        EXPECT_EQ(forwardedConfirmationCommand(path), std::nullopt) << path;
}

} // namespace
