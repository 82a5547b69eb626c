/*
 * curveSignature: one run of the system's ssh-keygen, the tool that owes nothing to this
 * application, to sign through an agent or verify a signature independently. The child gets an
 * exact environment (no agent unless a socket is given), the input on a pipe written whole on a
 * thread of its own and then closed, standard error on the null device; its standard output is
 * the result. Every run has a deadline, after which the child is terminated and reaped.
 */
#pragma once

#include "app/tasks/task.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app::verification {

// /usr/bin/ssh-keygen. Alone in its file (ssh_keygen_program.cpp), so that the test program can
// link its own in its place.
std::filesystem::path sshKeygenProgram();

inline constexpr std::chrono::milliseconds curveSignatureDeadline{60'000};

// "Independent curve signing/verification failed (<what>)": the exit status in decimal (the
// signal's number for a child a signal ended), or "timeout".
std::string curveSignatureFailure(std::string_view what);

// The blocking run: ssh-keygen with exactly `arguments`; SSH_AUTH_SOCK is the socket's path when
// one is given. Returns everything the child wrote to standard output. Throws the launch error
// and pipe errors unchanged (std::system_error), and kit::ProfileError with
// curveSignatureFailure for a non-zero status or a run past the deadline. No child outlives it.
std::string runCurveSignature(const std::vector<std::string> &arguments, std::string_view input,
                              const std::optional<std::filesystem::path> &socket,
                              std::chrono::milliseconds deadline = curveSignatureDeadline);

// runCurveSignature on a worker thread, so that the main thread goes on meanwhile. A caller that
// only needs the request pending may drop the task: the run goes on by itself.
Task<std::string> curveSignature(std::vector<std::string> arguments, std::string input,
                                 std::optional<std::filesystem::path> socket);

} // namespace app::verification
