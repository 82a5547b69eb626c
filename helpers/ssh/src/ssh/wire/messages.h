/*
 * SSH message numbers (RFC 4250 section 4.1, RFC 8308) that the transport and the layers above
 * it name. Key-exchange methods reuse 30-49 with meanings of their own (see kex/).
 */
#pragma once

#include <cstdint>

namespace ssh::msg {

inline constexpr uint8_t disconnect = 1;
inline constexpr uint8_t ignore = 2;
inline constexpr uint8_t unimplemented = 3;
inline constexpr uint8_t debug = 4;
inline constexpr uint8_t serviceRequest = 5;
inline constexpr uint8_t serviceAccept = 6;
inline constexpr uint8_t extInfo = 7;
inline constexpr uint8_t kexinit = 20;
inline constexpr uint8_t newkeys = 21;
inline constexpr uint8_t kexFirst = 30;
inline constexpr uint8_t kexLast = 49;
inline constexpr uint8_t userauthRequest = 50;
inline constexpr uint8_t userauthSuccess = 52;

// Key-exchange method messages, by method family.
inline constexpr uint8_t kexdhInit = 30; // also KEX_ECDH_INIT
inline constexpr uint8_t kexdhReply = 31; // also KEX_ECDH_REPLY
inline constexpr uint8_t kexGexGroup = 31;
inline constexpr uint8_t kexGexInit = 32;
inline constexpr uint8_t kexGexReply = 33;
inline constexpr uint8_t kexGexRequest = 34;
inline constexpr uint8_t kexrsaPubkey = 30;
inline constexpr uint8_t kexrsaSecret = 31;
inline constexpr uint8_t kexrsaDone = 32;

// The connection protocol (RFC 4254).
inline constexpr uint8_t globalRequest = 80;
inline constexpr uint8_t requestSuccess = 81;
inline constexpr uint8_t requestFailure = 82;
inline constexpr uint8_t channelOpen = 90;
inline constexpr uint8_t channelOpenConfirmation = 91;
inline constexpr uint8_t channelOpenFailure = 92;
inline constexpr uint8_t channelWindowAdjust = 93;
inline constexpr uint8_t channelData = 94;
inline constexpr uint8_t channelExtendedData = 95;
inline constexpr uint8_t channelEof = 96;
inline constexpr uint8_t channelClose = 97;
inline constexpr uint8_t channelRequest = 98;
inline constexpr uint8_t channelSuccess = 99;
inline constexpr uint8_t channelFailure = 100;

// The connection protocol's numbers: after the login, the only service messages there are.
constexpr bool isConnectionMessage(uint8_t type) { return type >= globalRequest && type <= channelFailure; }

} // namespace ssh::msg
