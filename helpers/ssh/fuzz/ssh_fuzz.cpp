/*
 * libFuzzer target for the library's parsers: the first byte picks one — the transport fed a
 * server byte stream after its identification, host-key and certificate blobs, KEXINIT with
 * negotiation, a key-exchange reply to a curve25519 exchange, private-key files, certificate
 * lines, public-key lines and RFC 4716 files, and agent replies, or a stream of authentication
 * messages. Built with clang only (KESTRUNE_FUZZ); scripts/fuzz-ssh runs it.
 */
#include <cstddef>
#include <cstdint>

#include "ssh/agent/agent_client.h"
#include "ssh/auth/authenticator.h"
#include "ssh/hostkey/host_certificate.h"
#include "ssh/keys/key_file.h"
#include "ssh/keys/public_key_line.h"
#include "ssh/keys/rfc4716_file.h"
#include "ssh/keys/user_certificate.h"
#include "ssh/kex/kex_driver.h"
#include "ssh/transport/kexinit.h"
#include "ssh/transport/transport.h"

using namespace ssh;

namespace {

void fuzz_stream(ByteView data) {
  Transport t(TransportConfig{});
  t.start();
  static const std::string_view ident = "SSH-2.0-Fuzz\r\n";
  t.receive(as_bytes(ident));
  t.receive(data);
  while (t.next_event()) {
  }
}

void fuzz_blobs(ByteView data) {
  PublicKey::parse(data);
  if (auto cert = HostCertificate::parse(data))
    check_host_certificate(*cert, {{cert->ca_blob, [](std::string_view, uint16_t) { return true; }}}, "h", 22, 0);
}

void fuzz_kexinit(ByteView data) {
  KexinitLists theirs;
  if (!parse_kexinit(data, theirs)) return;
  TransportConfig c;
  NegotiatedAlgorithms n;
  std::string detail;
  negotiate({c.kex, c.host_key, c.cipher, c.macs, c.compression}, theirs, n, detail);
}

void fuzz_kex_reply(ByteView data) {
  KexDriver d(*find_kex("curve25519-sha256"), *find_host_key_alg("ssh-ed25519"), KexInputs{},
              [](const SecretBytes &) { return Error::None; }, [](std::string) {});
  if (d.start() != Error::None) return;
  Reader r(data);
  bool done = false;
  d.handle(31, r, done);
}

// Without a passphrase, so no key derivation runs on a fuzzed round count.
void fuzz_key_files(ByteView data) {
  KeyFileInfo info;
  inspect_key_file(data, info);
  std::optional<PrivateKey> key;
  load_key_file(data, nullptr, key);
  UserCertificate::from_line(as_text(data));
  parse_public_line(as_text(data));
  parse_rfc4716_file(as_text(data));
  agent_message::parse_identities(data);
  agent_message::parse_signature(data);
}

// Length-prefixed payloads fed to an authenticator that answers every prompt.
void fuzz_auth(ByteView data) {
  Transport t(TransportConfig{});
  AuthConfig c;
  c.user = "u";
  Authenticator *self = nullptr;
  c.prompt = [&](const PromptRequest &r) { self->answer(std::vector<SecretBytes>(r.prompts.size())); };
  Authenticator auth(t, c);
  self = &auth;
  auth.start();
  Reader r(data);
  ByteView payload;
  while (r.string(payload, 35000)) auth.handle(SecretBytes(payload));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  if (size == 0) return 0;
  ByteView data(bytes + 1, size - 1);
  switch (bytes[0] % 6) {
    case 0: fuzz_stream(data); break;
    case 1: fuzz_blobs(data); break;
    case 2: fuzz_kexinit(data); break;
    case 3: fuzz_kex_reply(data); break;
    case 4: fuzz_key_files(data); break;
    case 5: fuzz_auth(data); break;
  }
  return 0;
}
