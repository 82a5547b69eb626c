/*
 * The keypad check group (keypad_checks.h).
 */
#include "app/verification/defaultselftest/keypad_checks.h"

#include "app/application/app_model.h"
#include "app/session/terminal_session.h"
#include "app/verification/core/selftest_support.h"

#include "kit/base/profile_error.h"
#include "kit/records/terminal_options.h"

#include <QScopeGuard>

#include <array>
#include <memory>

namespace app::verification {

namespace {

using namespace std::chrono_literals;
using kit::NumericKeypadMode;

constexpr BoundedWait fixtureWait{40, 50ms};
constexpr std::string_view readyMarker = "KEYPAD_READY";

constexpr std::array<KeypadCase, 7> cases{{
    {"Normal", NumericKeypadMode::normal, false, "", true},
    {"Application", NumericKeypadMode::application, false, "", true},
    {"NetHack", NumericKeypadMode::nethack, false, "", true},
    {"Blocked application", NumericKeypadMode::application, true, "", true},
    {"Remote application", NumericKeypadMode::normal, false, "\x1b=", true},
    {"Remote normal", NumericKeypadMode::application, false, "\x1b>", true},
    {"NetHack without Meta", NumericKeypadMode::nethack, false, "", false},
}};

struct KeypadKey {
    int keyCode;
    char32_t characters;
    std::uint32_t modifierFlags;
};

constexpr std::uint32_t pad = modifier::numericPad;
constexpr int mainKeyboardDigit1 = 18;
constexpr char32_t clearLineCharacter = 0xF739;
constexpr char32_t upArrowCharacter = 0xF700;

constexpr std::array<KeypadKey, 22> everyCaseKeys{{
    {keyCode::keypad0, '0', pad},
    {keyCode::keypad0 + 1, '1', pad},
    {keyCode::keypad0 + 2, '2', pad},
    {keyCode::keypad0 + 3, '3', pad},
    {keyCode::keypad0 + 4, '4', pad},
    {keyCode::keypad0 + 5, '5', pad},
    {keyCode::keypad0 + 6, '6', pad},
    {keyCode::keypad0 + 7, '7', pad},
    {keyCode::keypad8, '8', pad},
    {keyCode::keypad9, '9', pad},
    // The decimal key of a locale whose decimal separator is a comma.
    {keyCode::keypadDecimal, ',', pad},
    {keyCode::keypadPlus, '+', pad},
    {keyCode::keypadPlus, '+', pad | modifier::shift},
    {keyCode::keypadDivide, '/', pad},
    {keyCode::keypadMultiply, '*', pad},
    {keyCode::keypadMinus, '-', pad},
    {keyCode::keypadEnter, 0x03, pad},
    {keyCode::keypadEquals, '=', pad},
    {keyCode::keypadClear, clearLineCharacter, pad},
    {keyCode::keypadComma, ',', pad},
    {mainKeyboardDigit1, '1', 0},
    {keyCode::upArrow, upArrowCharacter, pad | modifier::function},
}};

constexpr std::array<KeypadKey, 3> netHackKeys{{
    {keyCode::keypad0 + 7, '7', pad | modifier::shift},
    {keyCode::keypad0 + 7, '7', pad | modifier::control},
    {keyCode::keypad0 + 7, '7', pad | modifier::option},
}};

KeyEvent eventOf(const KeypadKey &key)
{
    const QString characters = QString::fromUcs4(&key.characters, 1);
    return {characters, characters, key.modifierFlags, key.keyCode, false};
}

bool expectsApplicationKeypad(const KeypadCase &keypadCase)
{
    if (keypadCase.blockApplication)
        return false;
    return keypadCase.printedFirst == "\x1b=" ||
           (keypadCase.mode == NumericKeypadMode::application && keypadCase.printedFirst != "\x1b>");
}

std::string digitBytes(const KeypadCase &keypadCase, bool application)
{
    if (keypadCase.mode == NumericKeypadMode::nethack)
        return "0bjnh.lyku";
    if (!application)
        return "0123456789";
    std::string digits;
    for (char final = 'p'; final <= 'y'; ++final)
        digits += std::string("\x1bO") + final;
    return digits;
}

std::string sharedBytes(bool application)
{
    if (application)
        return "\x1bOn\x1bOl\x1bOm/*-\x1bOM=,1\x1b[A";
    return ",++/*-\r=,1\x1b[A";
}

std::vector<long long> byteValues(std::string_view bytes)
{
    std::vector<long long> values;
    for (const char byte : bytes)
        values.push_back(static_cast<unsigned char>(byte));
    return values;
}

Task<> runKeypadCase(AppModel &model, const Check &check, const KeypadCase &keypadCase)
{
    kit::TerminalOptions options;
    options.setNumericKeypadMode(keypadCase.mode);
    options.setFlag(kit::TerminalFlag::no_applic_k, keypadCase.blockApplication);
    const std::vector<long long> expected = byteValues(expectedKeypadBytes(keypadCase));
    auto owned = std::make_unique<TerminalSession>(options);
    TerminalSession &session = *owned;
    model.setOptionAsMeta(keypadCase.optionAsMeta);
    session.launch(shellRequest(model, {"-c", keypadFixtureCommand(keypadCase)}, "Keypad fixture"));
    model.replace(std::move(owned), model.terminalController());
    Task<> ready = waitForEngineText(session, readyMarker, fixtureWait);
    co_await ready;

    const CurrentView shown = currentView(model);
    if (!shown.view)
        throw kit::ProfileError("No keypad fixture view");
    focusView(*shown.window, *shown.view);
    for (const KeyEvent &key : keypadKeys(keypadCase))
        if (!sendKeyDown(*shown.window, key))
            throw kit::ProfileError("No keypad fixture view");
    Task<> ending = waitForChildEnd(session, fixtureWait);
    co_await ending;
    check(printedIntegers(engineText(session)) == expected,
          "native keypad/ordinary keys and locale fallback reach PTY: " + std::string(keypadCase.name));
    session.stop();
}

} // namespace

std::span<const KeypadCase> keypadCases() { return cases; }

std::vector<KeyEvent> keypadKeys(const KeypadCase &keypadCase)
{
    std::vector<KeyEvent> keys;
    for (const KeypadKey &key : everyCaseKeys)
        keys.push_back(eventOf(key));
    if (keypadCase.mode == NumericKeypadMode::nethack)
        for (const KeypadKey &key : netHackKeys)
            keys.push_back(eventOf(key));
    return keys;
}

std::string expectedKeypadBytes(const KeypadCase &keypadCase)
{
    const bool application = expectsApplicationKeypad(keypadCase);
    std::string bytes = digitBytes(keypadCase, application) + sharedBytes(application);
    if (keypadCase.mode == NumericKeypadMode::nethack)
        bytes += keypadCase.optionAsMeta ? "Y\x19\x1by" : "Y\x19y";
    return bytes;
}

std::string keypadFixtureCommand(const KeypadCase &keypadCase)
{
    std::string printed;
    for (const char c : keypadCase.printedFirst)
        printed += c == '\x1b' ? std::string("\\033") : std::string(1, c);
    return "stty raw -echo; printf '" + printed + std::string(readyMarker) + "\\r\\n'; od -An -tu1 -N" +
           std::to_string(expectedKeypadBytes(keypadCase).size());
}

Task<> keypadChecks(AppModel &model, const Check &check)
{
    const bool optionAsMeta = model.optionAsMeta();
    const auto restore = qScopeGuard([&model, optionAsMeta] { model.setOptionAsMeta(optionAsMeta); });
    for (const KeypadCase &keypadCase : cases) {
        Task<> running = runKeypadCase(model, check, keypadCase);
        co_await running;
    }
}

} // namespace app::verification
