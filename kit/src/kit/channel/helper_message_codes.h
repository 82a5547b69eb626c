/*
 * The class and type bytes that open every payload on the helper event channel, in one place
 * for the decoders and encoders of both directions (helper_message, application_message and the
 * SSH request records). The event line has a class byte only.
 */
#pragma once

#include <cstdint>

namespace kit::helper_codes {

inline constexpr std::uint8_t eventClass = 0x01;
inline constexpr std::uint8_t sshClass = 0x02;
inline constexpr std::uint8_t serialClass = 0x03;
inline constexpr std::uint8_t rekeyClass = 0x04;

// Class 02; requests come from the helper, decisions and answers from the application.
inline constexpr std::uint8_t hostKeyRequest = 0x01;
inline constexpr std::uint8_t hostKeyDecision = 0x02;
inline constexpr std::uint8_t authenticationRequest = 0x03;
inline constexpr std::uint8_t authenticationAnswers = 0x04;
inline constexpr std::uint8_t algorithmWarning = 0x05;
inline constexpr std::uint8_t algorithmWarningDecision = 0x06;
inline constexpr std::uint8_t jumpHostKeyRequest = 0x07;

// Class 03.
inline constexpr std::uint8_t serialReady = 0x00;
inline constexpr std::uint8_t serialBreakRequest = 0x01;
inline constexpr std::uint8_t serialBreakResult = 0x02;

// Class 04.
inline constexpr std::uint8_t rekeyCapability = 0x00;
inline constexpr std::uint8_t rekeyRequest = 0x01;
inline constexpr std::uint8_t rekeyResult = 0x02;
inline constexpr std::uint8_t maximumRekeyStatus = 2;

} // namespace kit::helper_codes
