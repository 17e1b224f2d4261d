#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite:
#   0. the format check: every C++ source as clang-format (.clang-format) writes it,
#   1. the tests built with AddressSanitizer and UndefinedBehaviorSanitizer
#      (those that run the SystemC kernel too: the kernel tells
#      AddressSanitizer of each switch between its threads' stacks), and in
#      the same build every fuzz target, run under libFuzzer for a short
#      fixed time, JOBS at a time,
#   2. the tests labelled "threads" built with ThreadSanitizer,
#   3. the normal build: what ships (libKelvane.so, meridan-run, the trace
#      plug-in) with its tests, seed replays of the fuzz targets, benchmarks
#      built, link checks, layering check; the unit tests ran in 1 (here
#      only with SKIP_SANITIZE=1),
#   4. clang-tidy's bug and performance checks over the product sources changed
#      since the last landing (all of them without it in the history).
# Any failure stops the script with a non-zero status; the time of each stage
# is printed at the end, and after it the failed stage with what failed (the
# clang-tidy findings), so that the end of the log shows it. Each build
# directory builds only what its stage runs, compiled in unity batches
# (UNITY_BATCH sources to a compilation); the address build (1) compiles on
# their own the sources changed since the last landing and those including a
# header changed since (.ci/alone-base, see recent_sources), so that a build
# without batches (a plain `cmake --build`) keeps working: each source must
# include what it uses.
# clang-tidy (4) parses the product's batches when it checks them all. The
# sanitizer builds use clang, which compiles them in about half the time that
# g++ takes.
#
# Once its stage has passed, each build directory but build/ is removed, so that
# the run holds one of them at a time on disk; a failing stage keeps its
# directory (with the fuzzers' crash inputs) for a look.
#
# Environment: JOBS (parallel jobs, default: all cores), FUZZ_SECONDS (per fuzz
# target, default 5; the normal tests replay the seeds), UNITY_BATCH (default
# 16; 1 compiles every source on its own everywhere),
# SKIP_FORMAT=1 / SKIP_SANITIZE=1 / SKIP_TSAN=1 / SKIP_FUZZ=1 /
# SKIP_TIDY=1 to leave a stage out, KEEP_BUILDS=1 to keep every build
# directory for the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

jobs=${JOBS:-$(nproc)}
fuzz_seconds=${FUZZ_SECONDS:-5}
unity_batch=${UNITY_BATCH:-16}
unity=(-DCMAKE_UNITY_BUILD=ON "-DCMAKE_UNITY_BUILD_BATCH_SIZE=$unity_batch")
clang=(env CC=clang-14 CXX=clang++-14)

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
# A stage that fails names what failed in this file; the end of the log shows it.
failure_summary=$(mktemp)
report_timings() {
  local status=$?
  local failed=$stage_name
  end_stage
  printf '\n==== stage times ====\n'
  printf '%s\n' "${timings[@]}"
  printf '%6ds  total\n' $((SECONDS - script_start))
  if [ "$status" -ne 0 ]; then
    printf '\n==== FAILED: %s (exit status %d) ====\n' "${failed:-set-up}" "$status"
    cat "$failure_summary"
  fi
  rm -f "$failure_summary"
}
trap report_timings EXIT

# Called once a build directory's stage has passed.
done_with() {
  if [ "${KEEP_BUILDS:-0}" != 1 ]; then
    rm -rf "$1"
  fi
}

# Runs ctest in build directory $1 with the further arguments, then, passed or
# failed, prints each line in which a test said that it cannot run here
# (tests/support/skip_or_fail.py: it skips, or fails where CI is set), so that
# the reason of a skip reaches the log as a failure's output does.
run_ctest() {
  local dir=$1 status=0
  shift
  ctest --test-dir "$dir" "$@" || status=$?
  if grep -ahos "cannot run here: .*" "$dir"/Testing/Temporary/LastTest*.log | sort -u > "$dir/cannot-run.txt" &&
     [ -s "$dir/cannot-run.txt" ]; then
    printf '\ntests that cannot run here:\n'
    cat "$dir/cannot-run.txt"
    if [ "$status" -ne 0 ]; then
      cat "$dir/cannot-run.txt" >> "$failure_summary"
    fi
  fi
  return "$status"
}

# Runs one fuzz target for FUZZ_SECONDS from its seeds, in build directory $1.
fuzz() {
  local dir=$1 name=$2 binary=$3 seeds=$4
  local corpus="$root/$dir/corpus/$name" log="$root/$dir/$name.log"
  mkdir -p "$corpus"
  # A failing input is written to <dir>/<target>-crash-<hash> (or -leak-, -timeout-...).
  if ! "$binary" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=10 \
       -artifact_prefix="$root/$dir/$name-" -print_final_stats=1 "$corpus" "$seeds" > "$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz target $name failed"
    echo "fuzz target $name failed: $log" >> "$failure_summary"
    return 1
  fi
  printf '%s: %s\n' "$name" "$(grep -aE '^stat::(number_of_executed_units|new_units_added)' "$log" | tr '\n' ' ')"
}
# Runs every fuzz target that build directory $1 lists, JOBS at a time.
run_fuzzers() {
  local dir=$1
  rm -f "$dir"/*.failed
  while IFS='|' read -r name binary seeds; do
    [ -n "$name" ] || continue
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    { fuzz "$dir" "$name" "$binary" "$seeds" || touch "$dir/$name.failed"; } &
  done < "$dir/fuzzers.txt"
  wait
  if compgen -G "$dir/*.failed" >/dev/null; then
    exit 1
  fi
}

df -h . | awk 'NR == 2 { print "disk: " $4 " free of " $2 }'

if [ "${SKIP_FORMAT:-0}" != 1 ]; then
  stage "format check (clang-format)"
  # Lists the files that differ; `clang-format-14 -i <file>` rewrites one.
  find Framework debug models platform plugins tests bench fuzz stand-ins Kelvane -type f \( -name '*.h' -o -name '*.cpp' \) -print0 |
    xargs -0 clang-format-14 --dry-run --Werror
fi

# Writes to $1 the sources (paths from the source root) that the address build
# compiles on their own, all others going in unity batches: those that the
# commits since .ci/alone-base changed, and those that directly include a
# header those commits changed. .ci/alone-base names the commit of the last
# landing whose run passed; every source of that tree had been compiled on its
# own by then. Without that commit in the history (a shallow clone), every
# source compiles on its own. The commits listed in .git-blame-ignore-revs
# only reformat or move files, which changes nothing a source needs, so what
# they alone touched counts as unchanged.
source_dirs=(Framework debug models platform plugins stand-ins Kelvane tests fuzz)
recent_sources() {
  local out=$1 base skip changed paths names dirs=("${source_dirs[@]}")
  base=$(cat .ci/alone-base 2>/dev/null || true)
  if [ -z "$base" ] || ! git cat-file -e "$base^{commit}" 2>/dev/null; then
    find "${dirs[@]}" -name '*.cpp' | sort > "$out"
    return 0
  fi
  : > "$out"
  skip=$(grep -E '^[0-9a-f]{40}$' .git-blame-ignore-revs 2>/dev/null | paste -sd'|' || true)
  # Newest commit first: a listed commit's renames carry the paths that
  # older commits changed to where the files are now.
  changed=$(git log "$base..HEAD" -M --name-status --format='commit %H' |
    awk -F'\t' -v skip="$skip" '
      BEGIN { n = split(skip, list, "|"); for (i = 1; i <= n; i++) ignore[list[i]] = 1 }
      /^commit / { split($0, word, " "); ignored = (word[2] in ignore); next }
      NF < 2 { next }
      ignored { if ($1 ~ /^R/) moved[$2] = ($3 in moved) ? moved[$3] : $3; next }
      { name = ($1 ~ /^[RC]/) ? $3 : $2; if (name in moved) name = moved[name]; print name }' | sort -u)
  printf '%s\n' "$changed" | grep -E '\.cpp$' | while read -r file; do
    [ -f "$file" ] && printf '%s\n' "$file"
  done >> "$out" || true
  # Headers are included by their path from the source root; the tests' own
  # headers also by a path relative to the including source.
  paths=$(printf '%s\n' "$changed" | grep -E '\.h$' | sed 's/[.]/\\./g' | paste -sd'|' || true)
  names=$(printf '%s\n' "$changed" | grep -E '^(tests|fuzz)/.*\.h$' | xargs -r -n1 basename | sort -u |
    sed 's/[.]/\\./g' | paste -sd'|' || true)
  if [ -n "$paths" ]; then
    grep -rlE --include='*.cpp' "^#include \"($paths)\"" "${dirs[@]}" >> "$out" || true
  fi
  if [ -n "$names" ]; then
    grep -rlE --include='*.cpp' "^#include \"([^\"]*/)?($names)\"" tests fuzz >> "$out" || true
  fi
  sort -u -o "$out" "$out"
}

if [ "${SKIP_SANITIZE:-0}" != 1 ]; then
  stage "sanitizer build (address, undefined)"
  # Unoptimised with assertions on: the tests run fast, and -O0 halves the build.
  # The test programs link the libraries as shared objects (MERIDAN_SANITIZE_SHARED).
  # The sources that the commits since the last landing changed, or whose
  # headers they changed, compile on their own here, the others in unity
  # batches: most of a source's cost is the headers it parses again.
  # The fuzz targets come with it (coverage instrumentation costs the tests
  # little), unless SKIP_FUZZ=1.
  fuzz_here=ON
  if [ "${SKIP_FUZZ:-0}" = 1 ]; then fuzz_here=OFF; fi
  mkdir -p build-sanitize
  recent_sources build-sanitize/alone-sources.txt
  echo "sources compiled on their own (changed since the last landing): $(wc -l < build-sanitize/alone-sources.txt)"
  "${clang[@]}" cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DMERIDAN_SANITIZE=ON "-DMERIDAN_FUZZ=$fuzz_here" -DMERIDAN_BENCH=OFF "${unity[@]}" \
    "-DMERIDAN_ALONE_SOURCES_FILE=$root/build-sanitize/alone-sources.txt" >/dev/null
  cmake --build build-sanitize -j "$jobs"
  stage "tests under sanitizers"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest build-sanitize -j "$jobs" --output-on-failure --timeout 600
  if [ "$fuzz_here" = ON ]; then
    stage "fuzzing each target for ${fuzz_seconds}s, $jobs at a time"
    run_fuzzers build-sanitize
  fi
  done_with build-sanitize
fi

if [ "${SKIP_TSAN:-0}" != 1 ]; then
  stage "ThreadSanitizer build (tests labelled threads)"
  "${clang[@]}" cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DMERIDAN_SANITIZE=thread -DMERIDAN_BENCH=OFF "${unity[@]}" >/dev/null
  cmake --build build-tsan -j "$jobs"
  stage "tests under ThreadSanitizer"
  # Tests fork children (death tests, child processes) from threaded processes.
  TSAN_OPTIONS=halt_on_error=1:die_after_fork=0:second_deadlock_stack=1 \
    run_ctest build-tsan -L threads -j "$jobs" --output-on-failure --timeout 600
  done_with build-tsan
fi

if [ "${SKIP_FUZZ:-0}" != 1 ] && [ "${SKIP_SANITIZE:-0}" = 1 ]; then
  stage "fuzz build (clang, libFuzzer)"
  "${clang[@]}" cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" -DMERIDAN_FUZZ=ON \
    "${unity[@]}" >/dev/null
  cmake --build build-fuzz -j "$jobs"
  stage "fuzzing each target for ${fuzz_seconds}s, $jobs at a time"
  run_fuzzers build-fuzz
  done_with build-fuzz
fi

# The normal build comes after the sanitizer builds, which are removed once
# they have passed: the run never holds build/ beside one of them.
stage "normal build"
# Line tables only (-g1): enough for stack traces, far cheaper to compile. The
# libraries, benchmarks and fuzz replays are optimised fully, the test
# programs' own code not at all (a third cheaper to compile than at -O1; the
# code under test is the libraries'). Each test program is one ctest test,
# all its cases in one process (kernel tests: one process per case).
# When the unit tests ran under the sanitizers they are not compiled again
# here (MERIDAN_UNIT_TESTS=OFF): what runs is what ships, as a host and a
# user meet it, and the seed replays of the fuzz targets, which drive every
# reader of guest, file or network input as g++ compiles it to ship (a fault
# only g++'s code shows, an argument order clang evaluates otherwise, is
# found where it matters most). Compiling the input readers' unit tests a
# second time with g++ was the largest part of this build.
unit_tests=OFF
if [ "${SKIP_SANITIZE:-0}" = 1 ]; then unit_tests=ON; fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DMERIDAN_TEST_OPTIMIZE=-O0 -DMERIDAN_TEST_PER_CASE=OFF \
  "-DMERIDAN_UNIT_TESTS=$unit_tests" "${unity[@]}" >/dev/null
cmake --build build -j "$jobs"
stage "tests"
run_ctest build -j "$jobs" --output-on-failure --timeout 300

if [ "${SKIP_TIDY:-0}" != 1 ]; then
  stage "clang-tidy over the product sources"
  # A configuration of its own: clang's flags and one entry per unity batch
  # (and per source kept out of the batches) in compile_commands.json; nothing
  # is built. The checks are in .clang-tidy; any finding fails the stage.
  # Printed: the findings, without colours, the command lines of the files
  # checked or clang-tidy's counts of what it suppressed.
  # Like the address build, it checks on their own the product sources that
  # changed since the last landing or whose headers changed (recent_sources):
  # the others passed at that landing, and a finding in a header shows
  # through the sources that include it. Without the last landing in the
  # history it checks every batch (a batch parses the headers its sources
  # share once: a quarter of the time of parsing each source on its own).
  mkdir -p build-tidy
  recent_sources build-tidy/recent.txt
  product='(Framework|debug|models|platform|plugins|Kelvane|stand-ins)/'
  grep -E "^$product" build-tidy/recent.txt > build-tidy/alone-sources.txt || true
  escaped_root=$(printf '%s' "$root" | sed 's/[][\.*^$+?(){}|]/\\&/g')
  if [ "$(wc -l < build-tidy/recent.txt)" -lt "$(find "${source_dirs[@]}" -name '*.cpp' | wc -l)" ]; then
    echo "product sources changed since the last landing: $(wc -l < build-tidy/alone-sources.txt)"
    tidy_files="^$escaped_root/($(sed 's/[][\.*^$+?(){}|]/\\&/g' build-tidy/alone-sources.txt | paste -sd'|'))\$"
    alone=("-DMERIDAN_ALONE_SOURCES_FILE=$root/build-tidy/alone-sources.txt")
  else
    tidy_files="^$escaped_root/(build-tidy/)?$product"
    alone=()
  fi
  "${clang[@]}" cmake -S . -B build-tidy -G Ninja -DMERIDAN_TESTS=OFF -DMERIDAN_BENCH=OFF "${unity[@]}" \
    "${alone[@]}" >/dev/null
  tidy_status=0
  if [ -s build-tidy/alone-sources.txt ] || [ ${#alone[@]} -eq 0 ]; then
    run-clang-tidy-14 -p build-tidy -j "$jobs" -quiet "$tidy_files" 2>&1 |
      sed 's/\x1b\[[0-9;]*m//g' > build-tidy/tidy.log || tidy_status=$?
  else
    : > build-tidy/tidy.log
  fi
  grep -avE '^(clang-tidy-14 |[0-9]+ (warnings?|errors?)( and [0-9]+ errors?)? generated\.$|Suppressed [0-9]+ warnings|Use -header-filter)' \
    build-tidy/tidy.log || true
  if [ "$tidy_status" -ne 0 ]; then
    # One line a finding, each once (a header's finding comes from every source including it).
    grep -aE ': (warning|error): ' build-tidy/tidy.log | sort -u >> "$failure_summary" || true
    exit "$tidy_status"
  fi
fi

end_stage
printf '\n==== all tests passed ====\n'
