/*
 * What a shell command prints on its standard output, for the end-to-end tests that run the
 * headless harness and the programs it drives.
 */
#pragma once

#include <string>

/* The command's whole standard output; empty when it cannot be started. */
std::string command_output(const std::string &command);

/* Whether a program of that name is on the PATH. */
bool program_installed(const std::string &name);
