#!/usr/bin/env python3
"""Runs a command in a network namespace of its own whose loopback holds COUNT
TCP connections in TIME_WAIT on ephemeral ports, as a machine does after a few
minutes of connection-heavy tests: a port in TIME_WAIT cannot be bound without
SO_REUSEADDR, while a listener that sets it may still bind it. The count is
kept up while the command runs (a connection leaves TIME_WAIT after a minute).

Usage: crowded_loopback.py COUNT COMMAND [ARGUMENT]...

COUNT 0 gives the command a loopback of its own and nothing more: ports that
nobody else on the machine uses, also the fixed ranges of the debug servers.
The command finds CROWDED_LOOPBACK_INSIDE set to 1 in its environment.

Exits with the command's status. Where no network namespace can be made or
its loopback cannot be brought up, it says why and skips (77, a skip for
ctest), but fails where CI is set (skip_or_fail.py). Python standard library
only."""

import fcntl
import os
import shutil
import socket
import struct
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from skip_or_fail import leave  # noqa: E402

INSIDE = "CROWDED_LOOPBACK_INSIDE"
TIME_WAIT = "06"
SIOCGIFFLAGS, SIOCSIFFLAGS, IFF_UP = 0x8913, 0x8914, 0x1


def enter_namespace():
    """Runs this script again in a new user and network namespace."""
    unshare = shutil.which("unshare")
    if unshare is None:
        leave("crowded loopback: no unshare program")
    probe = subprocess.run([unshare, "-rn", "true"], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if probe.returncode != 0:
        leave("crowded loopback: no network namespace can be made here (unshare -rn: %s)" %
              (probe.stderr.strip() or "status %d" % probe.returncode))
    env = dict(os.environ, **{INSIDE: "1"})
    return subprocess.run([unshare, "-rn", sys.executable, os.path.abspath(__file__)] + sys.argv[1:],
                          env=env).returncode


def loopback_up():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        request = struct.pack("16sH22x", b"lo", 0)
        flags = struct.unpack("16sH22x", fcntl.ioctl(s, SIOCGIFFLAGS, request))[1]
        fcntl.ioctl(s, SIOCSIFFLAGS, struct.pack("16sH22x", b"lo", flags | IFF_UP))


def ephemeral_range():
    with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
        low, high = (int(v) for v in f.read().split())
    return low, high


def time_wait_count():
    """Connections in TIME_WAIT whose local port is ephemeral."""
    low, high = ephemeral_range()
    count = 0
    with open("/proc/net/tcp") as table:
        next(table)
        for line in table:
            fields = line.split()
            if fields[3] == TIME_WAIT and low <= int(fields[1].split(":")[1], 16) <= high:
                count += 1
    return count


def crowd(listeners, count):
    """Opens and closes count connections, the client's side first, so that
    its ephemeral port stays in TIME_WAIT. Each listener's port is used in
    turn so that the system cannot reuse a port in TIME_WAIT for the next
    connection to the same address."""
    batch = 256
    made = 0
    while made < count:
        clients, served = [], []
        for i in range(min(batch, count - made)):
            listener = listeners[(made + i) % len(listeners)]
            client = socket.create_connection(listener.getsockname(), timeout=10)
            clients.append(client)
            served.append(listener.accept()[0])
        for client in clients:
            client.close()
        for conn in served:
            conn.close()
        made += len(clients)


def fill(listeners, count):
    """Tops the connections in TIME_WAIT up to count; whether it got there.
    A closed connection reaches TIME_WAIT once the other side's end has come
    back, a moment after the close."""
    for _ in range(20):
        missing = count - time_wait_count()
        if missing <= 0:
            return True
        crowd(listeners, missing)
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline and time_wait_count() < count:
            time.sleep(0.02)
    return time_wait_count() >= count


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    if os.environ.get(INSIDE) != "1":
        return enter_namespace()
    count = int(sys.argv[1])
    command = sys.argv[2:]
    try:
        loopback_up()
    except OSError as e:
        leave("crowded loopback: the loopback of the new namespace cannot be brought up (%s)" % e)
    # Reusing a port in TIME_WAIT for a new outgoing connection would keep the
    # count from growing; the namespace's own setting, nobody else's.
    try:
        with open("/proc/sys/net/ipv4/tcp_tw_reuse", "w") as f:
            f.write("0")
    except OSError:
        pass
    listeners = []
    for _ in range(64):
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(512)
        listeners.append(listener)
    if not fill(listeners, count):
        print("crowded loopback: only %d of %d connections in TIME_WAIT" % (time_wait_count(), count), flush=True)
        return 1
    found = time_wait_count()
    low, high = ephemeral_range()
    print("crowded loopback: %d connections in TIME_WAIT among the %d ephemeral ports" % (found, high - low + 1),
          flush=True)
    done = threading.Event()

    def keep_up():
        while not done.wait(5):
            fill(listeners, count)

    keeper = threading.Thread(target=keep_up, daemon=True)
    keeper.start()
    try:
        return subprocess.run(command).returncode
    finally:
        done.set()
        keeper.join()


if __name__ == "__main__":
    sys.exit(main())
