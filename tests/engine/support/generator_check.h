/*
 * Shared check for the generated tables: rerun a generator from tools/unicode into a
 * temporary folder and compare its output with the committed file byte for byte.
 */
#pragma once

#include <string>

/* Runs tools/unicode/<script> --output <tmp> and expects the result to equal the committed
 * file (a path below the source tree); the npm data is a required input
 * (required_input.h). */
void expectGeneratorReproduces(const std::string &script, const std::string &committed);
