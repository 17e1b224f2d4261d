#!/usr/bin/env bash
# Builds Kelvane and runs the Meridan platform through the host program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}" --target Kelvane
echo "The platform cannot run yet: the device models, the platform composition and the host program are not built." >&2
exit 1
