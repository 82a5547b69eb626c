#!/usr/bin/env bash
# The tests whose children run as another account, from a clone of the checkout in a folder of
# mode 0700, as mktemp -d makes it or as a home folder may be. The clone's driver runs a suite
# that logs in as the account "test"; the driver's own tests start a fixture server and the
# build's connection helper as it, and run a build closed to it; the test programs run with
# KESTRUNE_BUILD_DIR naming this build as the clone sees it: through the closed folder, where
# nobody else may reach it.
#   closed_checkout.sh SOURCE_DIR BUILD_DIR APP_TESTS GUARDIAN_TESTS KIT_TESTS
set -euo pipefail
source_dir=$1 build_dir=$2 app_tests=$3 guardian_tests=$4 kit_tests=$5

if [ "$(id -u)" -ne 0 ]; then
  echo "not run: the children become other users, which needs root"
  exit 77 # CTest's skip status
fi
closed=$(mktemp -d)
trap 'rm -rf "$closed"' EXIT
[ "$(stat -c %a "$closed")" = 700 ]
# Copied, not hard-linked: /tmp may be another file system than the checkout.
git clone --quiet --no-hardlinks "$source_dir" "$closed/kestrune"
view=$closed/kestrune/build
mkdir "$view"
for part in bin lib libexec; do
  ln -s "$build_dir/$part" "$view/$part"
done
export KESTRUNE_BUILD_DIR=$view

# One named test of a program, which must exist and pass (a filter that matches nothing passes).
run_one() {
  local output
  output=$("$1" --gtest_filter="$2" 2>&1) || { echo "$output"; return 1; }
  echo "$output"
  grep -q '^\[  PASSED  \] 1 test\.$' <<<"$output" || { echo "no test $2 in $1"; return 1; }
}
run_one "$app_tests" KeyToolOperations.RenameRefusedToAnotherUser
run_one "$guardian_tests" GuardianStopTest.NeitherTheGuardianNorItsAgentMayWriteACoreFile
run_one "$kit_tests" TransferSourceValidationTest.AnUnreadableFileIsRefused
/usr/bin/python3 "$closed/kestrune/tests/verification/driver.py" --build-dir "$view" sftp-console-retry
(cd "$closed/kestrune/tests/verification" && /usr/bin/python3 -m unittest \
  asyncssh_fixture_test.KeyLoginTest.test_only_the_account_with_the_fixture_key_logs_in \
  driver_test.BadInputTest.test_a_build_closed_to_the_account_runs_as_the_account_from_a_copy \
  judge_fixtures_test.TrelkAgainstJudgesTest)
