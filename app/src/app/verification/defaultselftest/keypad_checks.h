/*
 * keypadChecks: the check group that shows native keypad keys, one ordinary key and one arrow
 * reach a child on a pseudo-terminal as exactly the bytes the session's settings call for: the
 * keypad mode, the block on application keypad, a remote ESC "=" or ESC ">", Alt as Meta, and
 * the keypad decimal key typing the locale's ",". Each case runs a shell fixture in raw mode
 * that prints the case's remote sequence and a ready marker, then `od` reports as many bytes
 * as the case expects; the reported numbers must be the expected list.
 */
#pragma once

#include "app/tasks/task.h"
#include "app/verification/core/check.h"
#include "app/verification/core/synthetic_input.h"

#include "kit/records/terminal_choices.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class AppModel;

namespace verification {

struct KeypadCase {
    std::string_view name;
    kit::NumericKeypadMode mode;
    bool blockApplication; // the flag no_applic_k
    std::string_view printedFirst;
    bool optionAsMeta;
};

std::span<const KeypadCase> keypadCases();

// The key presses of a case, in the order they are sent: 22, and 25 in NetHack mode.
std::vector<KeyEvent> keypadKeys(const KeypadCase &keypadCase);
// The bytes the case's keys must give the child.
std::string expectedKeypadBytes(const KeypadCase &keypadCase);
// The fixture's text after "/bin/sh -c".
std::string keypadFixtureCommand(const KeypadCase &keypadCase);

// Throws kit::ProfileError "No keypad fixture view" when the current window or its terminal
// view is missing, and what a launch throws; Alt as Meta is back as it was on every way out.
Task<> keypadChecks(AppModel &model, const Check &check);

} // namespace verification
} // namespace app
