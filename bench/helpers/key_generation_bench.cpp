/*
 * Seconds per key: the built quorlet generating each key type as a protected QKF 3 file (the
 * default Argon2 cost) and converting it to encrypted OpenSSH, as the key tool's scenarios do,
 * and, as the reference, ssh-keygen generating the same type protected with -N. The scenarios
 * wait at most 30 s for one generated key. Uses the program runner of tests/helpers.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/sshd_server.h"
#include "../../tests/shared/test_paths.h"

namespace {

using Args = std::vector<std::string>;

const std::string kQuorlet = test_support::binaryDir() + "/libexec/kestrune/quorlet";

struct Kind {
  Args quorlet, keygen;
};

const Kind kKinds[] = {
    {{"-t", "ed25519"}, {"-t", "ed25519"}},
    {{"-t", "rsa", "-b", "4096"}, {"-t", "rsa", "-b", "4096"}},
    {{"-t", "ecdsa", "-b", "256"}, {"-t", "ecdsa", "-b", "256"}},
    {{"-t", "ecdsa", "-b", "384"}, {"-t", "ecdsa", "-b", "384"}},
    {{"-t", "ecdsa", "-b", "521"}, {"-t", "ecdsa", "-b", "521"}},
};

Args with(Args base, const Args &more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

void QuorletGenerateAndConvert(benchmark::State &state) {
  const Kind &kind = kKinds[state.range(0)];
  sshtest::TempDir dir;
  std::string key = dir.file("key.qkf"), converted = dir.file("key.openssh");
  for (auto _ : state) {
    int generated = sshtest::runProgram(kQuorlet, with(kind.quorlet, {"-o", key, "--new-passphrase", "/dev/stdin"}),
                                         "first passphrase\n")
                        .status;
    int exported = sshtest::runProgram(kQuorlet,
                                        {key, "--old-passphrase", "/dev/stdin", "--new-passphrase", "/dev/stdin",
                                         "-O", "private-openssh-new", "-o", converted},
                                        "first passphrase\nsecond passphrase\n")
                       .status;
    if (generated != 0 || exported != 0) state.SkipWithError("quorlet failed");
  }
}

void SshKeygenGenerate(benchmark::State &state) {
  const Kind &kind = kKinds[state.range(0)];
  sshtest::TempDir dir;
  std::string key = dir.file("key");
  for (auto _ : state) {
    unlink(key.c_str());
    unlink((key + ".pub").c_str());
    Args args = with(with({"-q"}, kind.keygen), {"-N", "first passphrase", "-f", key});
    if (sshtest::runProgram("/usr/bin/ssh-keygen", args, "").status != 0) state.SkipWithError("ssh-keygen failed");
  }
}

// 0 Ed25519, 1 RSA 4096, 2-4 ECDSA P-256, P-384, P-521.
BENCHMARK(QuorletGenerateAndConvert)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SshKeygenGenerate)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
