/*
 * libFuzzer target for the library's parsers: the first byte picks one — the transport fed a
 * server byte stream after its identification, host-key and certificate blobs, KEXINIT with
 * negotiation, or a key-exchange reply to a curve25519 exchange. Built with clang only
 * (KESTRUNE_FUZZ); scripts/fuzz-ssh runs it.
 */
#include <cstddef>
#include <cstdint>

#include "ssh/hostkey/host_certificate.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  if (size == 0) return 0;
  ByteView data(bytes + 1, size - 1);
  switch (bytes[0] % 4) {
    case 0: fuzz_stream(data); break;
    case 1: fuzz_blobs(data); break;
    case 2: fuzz_kexinit(data); break;
    case 3: fuzz_kex_reply(data); break;
  }
  return 0;
}
