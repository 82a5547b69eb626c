/*
 * SSH message numbers (RFC 4250 section 4.1, RFC 8308) that the transport and the layers above
 * it name. Key-exchange methods reuse 30-49 with meanings of their own (see kex/).
 */
#pragma once

#include <cstdint>

namespace ssh::msg {

inline constexpr uint8_t kDisconnect = 1;
inline constexpr uint8_t kIgnore = 2;
inline constexpr uint8_t kUnimplemented = 3;
inline constexpr uint8_t kDebug = 4;
inline constexpr uint8_t kServiceRequest = 5;
inline constexpr uint8_t kServiceAccept = 6;
inline constexpr uint8_t kExtInfo = 7;
inline constexpr uint8_t kKexinit = 20;
inline constexpr uint8_t kNewkeys = 21;
inline constexpr uint8_t kKexFirst = 30;
inline constexpr uint8_t kKexLast = 49;
inline constexpr uint8_t kUserauthRequest = 50;
inline constexpr uint8_t kUserauthSuccess = 52;

// Key-exchange method messages, by method family.
inline constexpr uint8_t kKexdhInit = 30; // also KEX_ECDH_INIT
inline constexpr uint8_t kKexdhReply = 31; // also KEX_ECDH_REPLY
inline constexpr uint8_t kKexGexGroup = 31;
inline constexpr uint8_t kKexGexInit = 32;
inline constexpr uint8_t kKexGexReply = 33;
inline constexpr uint8_t kKexGexRequest = 34;
inline constexpr uint8_t kKexrsaPubkey = 30;
inline constexpr uint8_t kKexrsaSecret = 31;
inline constexpr uint8_t kKexrsaDone = 32;

// The connection protocol (RFC 4254).
inline constexpr uint8_t kGlobalRequest = 80;
inline constexpr uint8_t kRequestSuccess = 81;
inline constexpr uint8_t kRequestFailure = 82;
inline constexpr uint8_t kChannelOpen = 90;
inline constexpr uint8_t kChannelOpenConfirmation = 91;
inline constexpr uint8_t kChannelOpenFailure = 92;
inline constexpr uint8_t kChannelWindowAdjust = 93;
inline constexpr uint8_t kChannelData = 94;
inline constexpr uint8_t kChannelExtendedData = 95;
inline constexpr uint8_t kChannelEof = 96;
inline constexpr uint8_t kChannelClose = 97;
inline constexpr uint8_t kChannelRequest = 98;
inline constexpr uint8_t kChannelSuccess = 99;
inline constexpr uint8_t kChannelFailure = 100;

} // namespace ssh::msg
