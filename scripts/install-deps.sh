#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libsystemc-dev libmbedtls-dev zlib1g-dev libsdl2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev lld clang-format-14 clang-tidy-14 python3 rapidjson-dev ccache
  # tshark, with text2pcap from its dependency wireshark-common: the test of
  # user-mode networking's packet dump reads it with them.
  tshark
  # ip: the TAP test makes its network namespace and TAP interface with it.
  iproute2
  # The crypto accelerator's differential test checks its ciphers with it.
  python3-cryptography
  # The display tests run real windows on a private X server (xvfb, xauth for
  # xvfb-run), take their pictures with xwd (x11-apps) and send input with
  # xdotool.
  xvfb xauth x11-apps xdotool
  # Console clients for the serial terminals' ports: telnet, and nc (with -N,
  # which ends its sending at the end of its input and reads on).
  telnet netcat-openbsd
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
else
  sudo=
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
