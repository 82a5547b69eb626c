/*
 * The local proxy command of the stored Default Settings: a shell command whose standard input
 * and output carry the connection (proxy_client.h opens it in place of a socket). Its %host,
 * %port, %user, %pass, %proxyhost and %proxyport become references to variables set only for
 * the command, so no value is ever read as shell text and no secret stands on a command line.
 */
#pragma once

#include <map>
#include <string>
#include <sys/types.h>

namespace route {

struct ProxyCommandValues {
    std::string host, port, user, password, proxyHost, proxyPort;
};

struct ProxyCommand {
    std::string shellText; // the pattern expanded, for /bin/sh -c
    std::map<std::string, std::string> variables; // set for the command alone
};

// Backslash escapes (\\, \n, \r, \t) and the % names of the pattern ("%%" is a percent sign);
// any other sequence stays as written.
ProxyCommand expandProxyCommand(const std::string &pattern, const ProxyCommandValues &values);

// Starts the command under /bin/sh with one end of a socket pair as its standard input and
// output, the terminal as its standard error and no other descriptor; returns the other end
// (non-blocking, close-on-exec), SIGINT ignored. The command is hung up and reaped when the
// helper ends. Throws FatalError when it cannot be started.
int startProxyCommand(const ProxyCommand &command);

} // namespace route
