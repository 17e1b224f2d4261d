"""Host peers for the tests of user-mode networking, from the Python standard
library alone: TCP and UDP echo servers and a server that sends urgent data
and resets, on 127.0.0.1."""
import socket
import struct
import threading


class TcpEchoServer:
    """Echoes every byte, and ends its sending side after the client's end."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(4)
        self.port = self.sock.getsockname()[1]
        self.received = 0
        self.saw_end = False
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            threading.Thread(target=self.echo, args=(conn,), daemon=True).start()

    def echo(self, conn):
        with conn:
            while True:
                data = conn.recv(65536)
                if not data:
                    self.saw_end = True
                    conn.shutdown(socket.SHUT_WR)
                    return
                self.received += len(data)
                conn.sendall(data)

    def close(self):
        self.sock.close()


class UdpEchoServer:
    def __init__(self, port=0, answer=None):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", port))
        self.port = self.sock.getsockname()[1]
        self.answer = answer or (lambda data: data)
        self.queries = 0
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                data, peer = self.sock.recvfrom(65536)
            except OSError:
                return
            self.queries += 1
            self.sock.sendto(self.answer(data), peer)

    def close(self):
        self.sock.close()


class UrgentThenResetServer:
    """Serves one connection as telnet and rlogin servers may: sends b"ab",
    then b"U" as urgent data (apart: only once the client has answered b"1"
    to b"ab"), and once the client has answered b"2" to the urgent byte resets
    the connection."""

    def __init__(self, apart):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(1)
        self.port = self.sock.getsockname()[1]
        self.apart = apart
        self.reset_sent = False
        self.error = None
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        try:
            conn, _ = self.sock.accept()
        except OSError:
            return
        try:
            conn.settimeout(60)
            heard = bytearray()

            def expect(word):
                while word not in heard:
                    data = conn.recv(64)
                    if not data:
                        raise ConnectionError("the client ended before %r" % word)
                    heard.extend(data)

            conn.sendall(b"ab")
            if self.apart:
                expect(b"1")
            conn.send(b"U", socket.MSG_OOB)
            expect(b"2")
            conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.reset_sent = True
        except OSError as e:
            self.error = e
        finally:
            conn.close()

    def close(self):
        self.sock.close()
