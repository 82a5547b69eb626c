/*
 * Confirmation mode: the system agent runs the guardian as its askpass program to ask whether a
 * key may be used once. The question goes to the application as a request file in the agent
 * folder; a one-byte reply file answers it. Exit 0 allows this one use, 1 refuses it.
 */
#pragma once

namespace guardian {

inline constexpr int kConfirmAllow = 0;
inline constexpr int kConfirmDeny = 1;

int run_confirmation(int argc, char **argv);

} // namespace guardian
