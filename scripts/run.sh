#!/usr/bin/env bash
# Builds Kelvane, the processor-model stand-in libZentra.so, the text-trace
# plug-in libDorvik.so and the host program meridan-run, then runs the
# platform with the arguments given, for example:
#   bash scripts/run.sh --timelimit 1 --stat
#   bash scripts/run.sh --help
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}" --target meridan-run
exec build/stand-ins/host/meridan-run "$@"
