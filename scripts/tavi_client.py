"""The project's Tavi client: a debugger's side of the Tavi wire, written
from the protocol description alone (Python 3 standard library, no code
shared with the server): its own U64JSON encoder and decoder, frames,
handshakes and HTTP messages, and Peer, a registered debugger whose messages
a thread of its own reads. docs/debugging.md walks through a session with
it; the tests of the server and of meridan-run speak the protocol through it.

Used as a module, with this folder on the path:

    sys.path.insert(0, "scripts")
    from tavi_client import Connection, Peer, request, decode_message
"""
import collections
import json
import re
import socket
import struct
import threading

MASK64 = (1 << 64) - 1
LOW48 = (1 << 48) - 1
OK_REPLY = b"TaviRpc/1.0 200 OK\r\nSupported-Formats: TaviU64Json, TaviJson, JsonRpcOverHttp\r\n\r\n"
CONNECT = b"CONNECT / TaviRpc/1.0\r\nSupported-Formats: TaviU64Json, TaviJson\r\n\r\n"
CONNECT_JSON = b"CONNECT / TaviRpc/1.0\r\nSupported-Formats: TaviJson\r\n\r\n"


# ---- U64JSON, from the word table of the encoding ----

class Double(float):
    """A number sent as NumberDouble."""


def encode(value):
    if value is None:
        return [0xCD << 56]
    if value is True:
        return [0xCF << 56]
    if value is False:
        return [0xCE << 56]
    if isinstance(value, Double):
        return [0xCA << 56, struct.unpack("<Q", struct.pack("<d", value))[0]]
    if isinstance(value, int):
        if value < 0:
            if value >= -(1 << 60):
                return [value & 0x1FFFFFFFFFFFFFFF]
            return [0xC1 << 56, value & MASK64]
        if value < (1 << 60) or value >= 0xF << 60:
            return [value]
        return [0xC0 << 56, value]
    if isinstance(value, str):
        data = value.encode("utf-8")
        m = len(data)
        if m <= 6 or (m <= 255 and 0x20 <= data[6] <= 0x7F):
            if m <= 6:
                head = bytes([m]) + data + bytes(6 - m) + b" "
                return list(struct.unpack("<Q", head))
            raw = bytes([m]) + data
            raw += bytes(-len(raw) % 8)
            return list(struct.unpack("<%dQ" % (len(raw) // 8), raw))
        raw = data + bytes(-m % 8)
        return [(0xCC << 56) | m] + list(struct.unpack("<%dQ" % (len(raw) // 8), raw))
    if isinstance(value, list):
        body = [w for element in value for w in encode(element)]
        return [(0xA0 << 56) | (len(body) + 2), len(value)] + body
    if isinstance(value, dict):
        body = []
        for name, member in value.items():
            body += encode(name) + encode(member)
        return [(0xB0 << 56) | (len(body) + 2), len(value)] + body
    raise TypeError(value)


def request(request_id, dest, method, params, notification=False):
    """The words of a request (or notification) whose params start with instId."""
    body = [request_id if not notification else 0, dest] + encode(method) + encode(dict({"instId": dest}, **params))
    kind = 0xE1 if notification else 0xE0
    return [(kind << 56) | (0x20 << 48) | (len(body) + 1)] + body


def response(request_id, result):
    """The words of a success response to request_id (sent to its caller)."""
    body = [request_id, request_id >> 32, 0] + encode(result)
    return [(0xE2 << 56) | (0x20 << 48) | (len(body) + 1)] + body


def decode(words, at=0):
    """The value at words[at] and the index after it."""
    w = words[at]
    top, nibble = w >> 56, w >> 60
    if nibble in (0x0, 0xF):
        return w, at + 1
    if nibble == 0x1:
        return (w | (0xF << 60)) - (1 << 64), at + 1
    if 0x2 <= nibble <= 0x7:
        m = w & 0xFF
        count = m // 8 + 1
        raw = struct.pack("<%dQ" % count, *words[at:at + count])
        return raw[1:1 + m].decode("utf-8"), at + count
    n = w & ((1 << 56) - 1)
    if top == 0x80:
        return list(words[at + 1:at + 1 + n]), at + 1 + n
    if top in (0xA0, 0xB0):
        end, count, at = at + n, words[at + 1], at + 2
        if top == 0xA0:
            items = []
            for _ in range(count):
                item, at = decode(words, at)
                items.append(item)
            assert at == end
            return items, end
        members = {}
        for _ in range(count):
            name, at = decode(words, at)
            members[name], at = decode(words, at)
        assert at == end
        return members, end
    if top == 0xC0:
        return words[at + 1], at + 2
    if top == 0xC1:
        return words[at + 1] - (1 << 64) if words[at + 1] >> 63 else words[at + 1], at + 2
    if top == 0xCA:
        return struct.unpack("<d", struct.pack("<Q", words[at + 1]))[0], at + 2
    if top in (0xCB, 0xCC):
        count = (n + 7) // 8
        raw = struct.pack("<%dQ" % count, *words[at + 1:at + 1 + count])[:n]
        return (raw if top == 0xCB else raw.decode("utf-8")), at + 1 + count
    if top == 0xCD:
        return None, at + 1
    if top in (0xCE, 0xCF):
        return top == 0xCF, at + 1
    raise ValueError("word 0x%x starts no value" % w)


def decode_response(words):
    assert words[0] >> 56 == 0xE2, "not a response: 0x%x" % words[0]
    assert (words[0] >> 48) & 0xFF == 0x20
    assert words[0] & LOW48 == len(words)
    code = words[3] & 0xFFFFFFFF
    if code == 0:
        result, end = decode(words, 4)
        assert end == len(words)
        return {"id": words[1], "dest": words[2], "result": result}
    message, end = decode(words, 4)
    return {"id": words[1], "dest": words[2], "code": code, "message": message}


def decode_message(words):
    """Any message: a response as decode_response gives it, a request or a
    notification as {"kind": "request"/"notification", "id", "dest",
    "method", "params"}."""
    assert words[0] & LOW48 == len(words)
    kind = words[0] >> 56
    if kind == 0xE2:
        return dict(decode_response(words), kind="response")
    assert kind in (0xE0, 0xE1), "not a message: 0x%x" % words[0]
    method, at = decode(words, 3)
    params, at = decode(words, at)
    assert at == len(words)
    return {"kind": "request" if kind == 0xE0 else "notification", "id": words[1], "dest": words[2],
            "method": method, "params": params}


# ---- The wire ----

class Connection:
    def __init__(self, port, handshake=CONNECT, timeout=20):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.held = b""
        if handshake:
            self.sock.sendall(handshake)

    def close(self):
        self.sock.close()

    def read_until(self, complete):
        while True:
            length = complete(self.held)
            if length:
                unit, self.held = self.held[:length], self.held[length:]
                return unit
            data = self.sock.recv(65536)
            if not data:
                raise EOFError("server closed the connection; held %r" % self.held[:200])
            self.held += data

    def header(self):
        return self.read_until(lambda b: b.find(b"\r\n\r\n") + 4 if b"\r\n\r\n" in b else 0)

    def closed(self):
        try:
            while self.sock.recv(65536):
                pass
            return True
        except ConnectionResetError:
            return True

    def send_u64(self, words):
        self.sock.sendall(u64_frame(words))

    def read_u64(self):
        def complete(b):
            if len(b) < 16:
                return 0
            assert b[:12] == b"TaviU64Json:", b[:16]
            n = struct.unpack("<I", b[12:16])[0]
            return n + 17 if len(b) >= n + 17 else 0
        frame = self.read_until(complete)
        assert frame[-1:] == b"\n"
        return list(struct.unpack("<%dQ" % ((len(frame) - 17) // 8), frame[16:-1]))

    def call_u64(self, words):
        self.send_u64(words)
        return decode_response(self.read_u64())

    def send_json(self, value):
        self.sock.sendall(json_frame(value))

    def read_json(self):
        def complete(b):
            match = re.match(rb"TaviJson:(\d+):", b)
            if not match:
                assert len(b) < 20 or b.startswith(b"TaviJson:"), b[:20]
                return 0
            total = match.end() + int(match.group(1)) + 1
            return total if len(b) >= total else 0
        frame = self.read_until(complete)
        assert frame.endswith(b"\n")
        return json.loads(frame[frame.index(b":", 9) + 1:-1])

    def call_json(self, value):
        self.send_json(value)
        return self.read_json()

    def post(self, value):
        body = json.dumps(value).encode()
        self.sock.sendall(b"POST / HTTP/1.1\r\nContent-Type: application/json-rpc\r\nContent-Length: %d\r\n\r\n"
                          % len(body) + body)
        head = self.header()
        length = int(re.search(rb"\r\nContent-Length: (\d+)\r\n", head).group(1))
        return head, json.loads(self.read_until(lambda b: length if len(b) >= length else 0))


def u64_frame(words):
    return (b"TaviU64Json:" + struct.pack("<I", 8 * len(words)) + struct.pack("<%dQ" % len(words), *words) + b"\n")


def json_frame(value):
    text = json.dumps(value).encode()
    return b"TaviJson:%d:" % len(text) + text + b"\n"


def register_u64(conn, name):
    reply = conn.call_u64(request(1, 0, "instanceRegistry_registerInstance", {"instName": name, "uniquify": True}))
    assert "result" in reply, reply
    return reply["result"]["instId"]


class Peer:
    """A registered debugger whose messages a thread of its own reads: every
    answer is kept under its request id (a second one to the same id beside
    the first), notifications in their order of arrival, requests made to it
    (synchronous callbacks) in a queue. Any thread may send and wait. It
    speaks TaviU64Json; a subclass speaks another format by overriding
    read_one and frame. bound is how long a connection or an answer may take
    before it counts as never."""

    def __init__(self, port, name, handshake=CONNECT, bound=20):
        self.bound = bound
        self.conn = Connection(port, handshake, timeout=bound)
        if handshake is not None:
            assert self.conn.header() == OK_REPLY
        # The reader waits for as long as the connection lasts; close ends it.
        self.conn.sock.settimeout(None)
        self.changed = threading.Condition()
        self.sending = threading.Lock()
        self.answers = {}
        self.notifications = []
        self.requests = collections.deque()
        self.gone = None
        self.counter = 0
        self.id = 0
        self.reader = threading.Thread(target=self.read_all, daemon=True)
        self.reader.start()
        self.id = self.result(0, "instanceRegistry_registerInstance", {"instName": name, "uniquify": True})["instId"]

    def read_one(self):
        """The next message, decoded as decode_message returns it."""
        return decode_message(self.conn.read_u64())

    def frame(self, request_id, dest, method, params):
        """The bytes that carry a request."""
        return u64_frame(request(request_id, dest, method, params))

    def keep(self, message):
        """Keeps a message that came; called on the reader thread with
        self.changed held."""
        if message["kind"] == "response":
            self.answers.setdefault(message["id"], []).append(message)
        elif message["kind"] == "request":
            self.requests.append(message)
        else:
            self.notifications.append(message)

    def read_all(self):
        try:
            while True:
                message = self.read_one()
                with self.changed:
                    self.keep(message)
                    self.changed.notify_all()
        except (EOFError, OSError, ValueError, AssertionError) as error:
            with self.changed:
                self.gone = "%s: %s" % (type(error).__name__, error)
                self.changed.notify_all()

    def send(self, dest, method, params=None):
        """Sends a request without waiting; its id."""
        with self.sending:
            self.counter += 1
            request_id = self.id << 32 | self.counter
            self.conn.sock.sendall(self.frame(request_id, dest, method, params or {}))
        return request_id

    def send_together(self, calls, before=b""):
        """Sends the requests (dest, method, params), after the bytes
        `before`, in one write, as a debugger that pipelines them does;
        their ids."""
        with self.sending:
            ids = []
            frames = [before]
            for dest, method, params in calls:
                self.counter += 1
                ids.append(self.id << 32 | self.counter)
                frames.append(self.frame(ids[-1], dest, method, params or {}))
            self.conn.sock.sendall(b"".join(frames))
        return ids

    def answer(self, incoming, result=None):
        """Answers a request made to this debugger (in TaviU64Json)."""
        with self.sending:
            self.conn.sock.sendall(u64_frame(response(incoming["id"], result)))

    def wait(self, request_id, timeout=None):
        """The first answer to request_id, or None when none came within
        timeout (the peer's bound unless given) or the connection ended
        first."""
        with self.changed:
            self.changed.wait_for(lambda: request_id in self.answers or self.gone,
                                  self.bound if timeout is None else timeout)
            return self.answers.get(request_id, [None])[0]

    def next_request(self, timeout):
        """The oldest request made to this debugger not yet taken, or None
        when none came within timeout or the connection ended first."""
        with self.changed:
            self.changed.wait_for(lambda: self.requests or self.gone, timeout)
            return self.requests.popleft() if self.requests else None

    def call(self, dest, method, params=None):
        """The answer to a request, which must come."""
        answer = self.wait(self.send(dest, method, params))
        assert answer is not None, "%s to %d: no answer (%s)" % (method, dest, self.gone or "in time")
        return answer

    def result(self, dest, method, params=None):
        answer = self.call(dest, method, params)
        assert "result" in answer, (method, answer)
        return answer["result"]

    def methods_received(self):
        """The methods of the notifications that came, in their order."""
        with self.changed:
            return [message["method"] for message in self.notifications]

    def close(self):
        try:
            self.conn.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.conn.close()
        self.reader.join(self.bound)


def read_port(stream, log):
    """Reads a server program's output lines into log until it says "Tavi
    server started listening to port N"; N, or None when the output ended
    first."""
    for line in stream:
        line = line.decode(errors="replace")
        log.append(line)
        match = re.match(r"Tavi server started listening to port (\d+)$", line)
        if match:
            return int(match.group(1))
    return None
