/*
 * SSH_MSG_KEXINIT (RFC 4253 section 7.1): building ours, parsing the server's, and choosing each
 * algorithm (the first of ours the server also lists). A failed choice names both sides' lists.
 * The keying transport (transport.cpp) holds the result for the caller to read.
 */
#pragma once

#include <string>
#include <vector>

#include "ssh/base/bytes.h"
#include "ssh/base/error.h"
#include "ssh/crypto/algorithms.h"
#include "ssh/hostkey/public_key.h"
#include "ssh/kex/kex_methods.h"
#include "ssh/transport/algorithm_order.h"

namespace ssh {

struct KexinitLists {
    std::vector<std::string> kex, hostKey, cipherCs, cipherSc, macCs, macSc, compCs, compSc, langCs, langSc;
    bool firstKexFollows = false;
};

// The payload, message number included.
Bytes buildKexinit(const KexinitLists &lists);
// payload includes the message number.
bool parseKexinit(ByteView payload, KexinitLists &out);

struct AlgorithmChoice {
    std::string name; // empty for a MAC implied by an AEAD cipher
    std::string label; // as the event log names it
    bool belowWarn = false;
};

struct NegotiatedAlgorithms {
    AlgorithmChoice kex, hostKey;
    AlgorithmChoice cipherOut, cipherIn, macOut, macIn, compressionOut, compressionIn;
    const KexMethod *kexMethod = nullptr;
    const HostKeyAlg *hostKeyAlg = nullptr;
    const CipherAlg *cipherOutAlg = nullptr, *cipherInAlg = nullptr;
    const MacAlg *macOutAlg = nullptr, *macInAlg = nullptr;
    bool serverGuessedWrong = false; // its first_kex_packet_follows guess is to be ignored
};

struct ClientOrders {
    const AlgorithmOrder &kex, &hostKey, &cipher;
    const std::vector<std::string> &macs, &compression;
};

// detail receives the sentence naming both lists when no common algorithm exists.
Error negotiate(const ClientOrders &ours, const KexinitLists &theirs, NegotiatedAlgorithms &out,
                std::string &detail);

} // namespace ssh
