/*
 * Guardian mode: checks the command line and the folder, runs the system agent in the folder for
 * as long as the lifeline stays open, then empties and removes the folder.
 */
#pragma once

namespace guardian {

// Exit statuses of guardian mode.
inline constexpr int kGuardianDone = 0;
inline constexpr int kGuardianNoChild = 1;
inline constexpr int kGuardianRefused = 2;

int run_guardian(int argc, char **argv);

} // namespace guardian
