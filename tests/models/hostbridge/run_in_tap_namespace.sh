#!/bin/sh
# Runs a program inside a network namespace of its own that holds only "lo"
# and the TAP interface mtap0 (10.77.0.1/24, up), and deletes the namespace on
# every exit. Nothing the program sends can leave the namespace. Where root,
# the tun device or namespaces are missing it says why and skips (77, a skip
# for ctest), but fails where CI is set (tests/support/skip_or_fail.py).
skip() {
    python3 "$(dirname "$0")/../../support/skip_or_fail.py" \
        "TAP test: needs root, /dev/net/tun and network namespaces: $1"
    exit $?
}
[ "$(id -u)" = 0 ] || skip "not run as root"
[ -c /dev/net/tun ] || skip "no /dev/net/tun"
command -v ip >/dev/null 2>&1 || skip "no ip program"
ns="meridan-tap-$$-$(date +%s%N)"
ip netns add "$ns" >/dev/null 2>&1 || skip "ip netns add failed"
trap 'ip netns delete "$ns" >/dev/null 2>&1' EXIT
trap 'exit 130' INT TERM HUP
ip netns exec "$ns" sh -c '
    ip link set lo up &&
    ip tuntap add dev mtap0 mode tap &&
    ip addr add 10.77.0.1/24 dev mtap0 &&
    ip link set mtap0 up &&
    { sysctl -qw net.ipv6.conf.all.disable_ipv6=1 || true; }' >/dev/null 2>&1 || skip "the TAP interface mtap0 cannot be made"
ip netns exec "$ns" "$@"
status=$?
exit $status
