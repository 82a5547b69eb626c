# Sourced by scripts/test --sanitize and scripts/fuzz: whatever runs outside a test's own
# environment reads the leak suppressions CTest gives its tests (tests/CMakeLists.txt), unless the
# caller named suppressions already. OpenSSL's providers keep tables for the life of the process
# that LeakSanitizer can find linked only to each other at exit.
case ":${LSAN_OPTIONS:-}" in
*:suppressions=*) ;;
*) export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$PWD/tests/lsan.supp:print_suppressions=0" ;;
esac
