#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite:
#   0. the format check: every C++ source as clang-format (.clang-format) writes it,
#   1. the normal build (tests, seed replays of the fuzz targets, benchmarks
#      built, link checks, layering check),
#   2. the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer
#      (tests that run the SystemC kernel: UndefinedBehaviorSanitizer only),
#   3. the tests labelled "threads" built with ThreadSanitizer,
#   4. every fuzz target under libFuzzer for a short fixed time, JOBS at a time,
#   5. clang-tidy's bug and performance checks over the product sources.
# Any failure stops the script with a non-zero status. Each build directory is
# compiled in unity batches (UNITY_BATCH sources to a compilation) and builds
# only what its stage runs; the time of each stage is printed at the end.
#
# Once its stage has passed, each build directory but build/ is removed, so that
# the run never holds more than two of them on disk; a failing stage keeps its
# directory (with the fuzzers' crash inputs) for a look.
#
# Environment: JOBS (parallel jobs, default: all cores), FUZZ_SECONDS (per fuzz
# target, default 30), UNITY_BATCH (default 16; 1 compiles every source on its
# own), SKIP_FORMAT=1 / SKIP_SANITIZE=1 / SKIP_TSAN=1 / SKIP_FUZZ=1 /
# SKIP_TIDY=1 to leave a stage out, KEEP_BUILDS=1 to keep every build
# directory for the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

jobs=${JOBS:-$(nproc)}
fuzz_seconds=${FUZZ_SECONDS:-30}
unity_batch=${UNITY_BATCH:-16}
unity=(-DCMAKE_UNITY_BUILD=ON "-DCMAKE_UNITY_BUILD_BATCH_SIZE=$unity_batch")

timings=()
stage_name=
stage_start=$SECONDS
script_start=$SECONDS
end_stage() {
  if [ -n "$stage_name" ]; then
    timings+=("$(printf '%6ds  %s' $((SECONDS - stage_start)) "$stage_name")")
  fi
  stage_name=
}
stage() {
  end_stage
  stage_name=$*
  stage_start=$SECONDS
  printf '\n==== %s ====\n' "$*"
}
report_timings() {
  end_stage
  printf '\n==== stage times ====\n'
  printf '%s\n' "${timings[@]}"
  printf '%6ds  total\n' $((SECONDS - script_start))
}
trap report_timings EXIT

# Called once a build directory's stage has passed.
done_with() {
  if [ "${KEEP_BUILDS:-0}" != 1 ]; then
    rm -rf "$1"
  fi
}
df -h . | awk 'NR == 2 { print "disk: " $4 " free of " $2 }'

if [ "${SKIP_FORMAT:-0}" != 1 ]; then
  stage "format check (clang-format)"
  # Lists the files that differ; `clang-format-14 -i <file>` rewrites one.
  find Framework debug tests bench fuzz stand-ins Kelvane -type f \( -name '*.h' -o -name '*.cpp' \) -print0 |
    xargs -0 clang-format-14 --dry-run --Werror
fi

stage "normal build"
# Line tables only (-g1): enough for stack traces, far cheaper to compile. The
# libraries, benchmarks and fuzz replays are optimised fully, the test
# programs' own code at -O1.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DMERIDAN_TEST_OPTIMIZE=-O1 "${unity[@]}" >/dev/null
cmake --build build -j "$jobs"
stage "tests"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 300

if [ "${SKIP_SANITIZE:-0}" != 1 ]; then
  stage "sanitizer build (address, undefined)"
  # Unoptimised with assertions on: the tests run fast, and -O0 halves the build.
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DMERIDAN_SANITIZE=ON -DMERIDAN_BENCH=OFF "${unity[@]}" >/dev/null
  cmake --build build-sanitize -j "$jobs"
  stage "tests under sanitizers"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize -j "$jobs" --output-on-failure --timeout 600
  done_with build-sanitize

  if [ -s build/kernel-tests.txt ]; then
    stage "SystemC kernel tests under the undefined-behaviour sanitizer"
    cmake -S . -B build-ubsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
      -DMERIDAN_SANITIZE=undefined -DMERIDAN_BENCH=OFF "${unity[@]}" >/dev/null
    cmake --build build-ubsan -j "$jobs"
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-ubsan -j "$jobs" --output-on-failure --timeout 600
    done_with build-ubsan
  fi
fi

if [ "${SKIP_TSAN:-0}" != 1 ]; then
  stage "ThreadSanitizer build (tests labelled threads)"
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DMERIDAN_SANITIZE=thread -DMERIDAN_BENCH=OFF "${unity[@]}" >/dev/null
  cmake --build build-tsan -j "$jobs"
  stage "tests under ThreadSanitizer"
  # Tests fork children (death tests, child processes) from threaded processes.
  TSAN_OPTIONS=halt_on_error=1:die_after_fork=0:second_deadlock_stack=1 \
    ctest --test-dir build-tsan -L threads -j "$jobs" --output-on-failure --timeout 600
  done_with build-tsan
fi

if [ "${SKIP_FUZZ:-0}" != 1 ]; then
  stage "fuzz build (clang, libFuzzer)"
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" -DMERIDAN_FUZZ=ON \
    "${unity[@]}" >/dev/null
  cmake --build build-fuzz -j "$jobs"
  stage "fuzzing each target for ${fuzz_seconds}s, $jobs at a time"
  fuzz() {
    local name=$1 binary=$2 seeds=$3
    local corpus="$root/build-fuzz/corpus/$name" log="$root/build-fuzz/$name.log"
    mkdir -p "$corpus"
    # A failing input is written to build-fuzz/<target>-crash-<hash> (or -leak-, -timeout-...).
    if ! "$binary" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=10 \
         -artifact_prefix="$root/build-fuzz/$name-" -print_final_stats=1 "$corpus" "$seeds" > "$log" 2>&1; then
      tail -n 60 "$log"
      echo "fuzz target $name failed"
      return 1
    fi
    printf '%s: %s\n' "$name" "$(grep -aE '^stat::(number_of_executed_units|new_units_added)' "$log" | tr '\n' ' ')"
  }
  rm -f build-fuzz/*.failed
  while IFS='|' read -r name binary seeds; do
    [ -n "$name" ] || continue
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    { fuzz "$name" "$binary" "$seeds" || touch "build-fuzz/$name.failed"; } &
  done < build-fuzz/fuzzers.txt
  wait
  if compgen -G 'build-fuzz/*.failed' >/dev/null; then
    exit 1
  fi
  done_with build-fuzz
fi

if [ "${SKIP_TIDY:-0}" != 1 ]; then
  stage "clang-tidy over the product sources"
  # A configuration of its own: clang's flags and one entry per source (no
  # unity batches) in compile_commands.json; nothing is built. The checks are
  # in .clang-tidy; any finding fails the stage.
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-tidy -G Ninja -DMERIDAN_TESTS=OFF -DMERIDAN_BENCH=OFF >/dev/null
  escaped_root=$(printf '%s' "$root" | sed 's/[][\.*^$+?(){}|]/\\&/g')
  run-clang-tidy-14 -p build-tidy -j "$jobs" -quiet "^$escaped_root/(Framework|debug|models)/"
fi

end_stage
printf '\n==== all tests passed ====\n'
