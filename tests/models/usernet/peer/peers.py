"""Host peers for the tests of user-mode networking, from the Python standard
library alone: TCP and UDP echo servers on 127.0.0.1."""
import socket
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
