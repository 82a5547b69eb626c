# Sourced by scripts/run and scripts/test: the optimised build both use in build/. It is
# RelWithDebInfo's -O2 without the debug information, which costs about a third of every
# compile and more of every link on a two-core machine. The sanitizer build keeps debug
# information for its reports.
optimised_build=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG"
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG")
