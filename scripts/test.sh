#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite:
#   1. the normal build (tests, seed replays of the fuzz targets, benchmarks built),
#   2. the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer
#      (tests that run the SystemC kernel: UndefinedBehaviorSanitizer only),
#   3. every fuzz target under libFuzzer for a short fixed time.
# Any failure stops the script with a non-zero status.
#
# Environment: JOBS (parallel jobs, default: all cores), FUZZ_SECONDS (per fuzz
# target, default 30), SKIP_SANITIZE=1 / SKIP_FUZZ=1 to leave a stage out.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

jobs=${JOBS:-$(nproc)}
fuzz_seconds=${FUZZ_SECONDS:-30}

stage() { printf '\n==== %s ====\n' "$*"; }

stage "normal build"
# Line tables only (-g1): enough for stack traces, far cheaper to compile.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" >/dev/null
cmake --build build -j "$jobs"
stage "tests"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 300

if [ "${SKIP_SANITIZE:-0}" != 1 ]; then
  stage "sanitizer build (address, undefined)"
  # Unoptimised with assertions on: the tests run fast, and -O0 halves the build.
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DMERIDAN_SANITIZE=ON -DMERIDAN_BENCH=OFF >/dev/null
  cmake --build build-sanitize -j "$jobs"
  stage "tests under sanitizers"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize -j "$jobs" --output-on-failure --timeout 600

  if [ -s build/kernel-tests.txt ]; then
    stage "SystemC kernel tests under the undefined-behaviour sanitizer"
    cmake -S . -B build-ubsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
      -DMERIDAN_SANITIZE=undefined -DMERIDAN_BENCH=OFF >/dev/null
    cmake --build build-ubsan -j "$jobs"
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-ubsan -j "$jobs" --output-on-failure --timeout 600
  fi
fi

if [ "${SKIP_FUZZ:-0}" != 1 ]; then
  stage "fuzz build (clang, libFuzzer)"
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" -DMERIDAN_FUZZ=ON >/dev/null
  cmake --build build-fuzz -j "$jobs"
  while IFS='|' read -r name binary seeds; do
    [ -n "$name" ] || continue
    stage "fuzzing $name for ${fuzz_seconds}s"
    corpus="$root/build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    if ! "$binary" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=10 \
         -print_final_stats=1 "$corpus" "$seeds" > "$root/build-fuzz/$name.log" 2>&1; then
      tail -n 60 "$root/build-fuzz/$name.log"
      echo "fuzz target $name failed"
      exit 1
    fi
    tail -n 3 "$root/build-fuzz/$name.log"
  done < build-fuzz/fuzzers.txt
fi

stage "all tests passed"
