"""One GET on its own connection to a Quaverly on the loopback, as the benchmarks send it.
It asks for the connection to be closed after the answer: the API keeps it open else."""
import socket
import sys
import time


def request(port, target, timeout=60):
    """(milliseconds to the last byte, status code, body) of one GET."""
    start = time.perf_counter()
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nConnection: close\r\n\r\n" % (target, port)).encode())
        received = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            received += chunk
    elapsed = (time.perf_counter() - start) * 1000
    head, _, body = received.partition(b"\r\n\r\n")
    status = int(head[9:12]) if head.startswith(b"HTTP/1.1 ") else 0
    return elapsed, status, body


def once(port, target):
    """Milliseconds to the last byte of the answer; exits when it is not a 200."""
    elapsed, status, body = request(port, target, timeout=30)
    if status != 200:
        sys.exit("%s answered %d: %r" % (target, status, body[:200]))
    return elapsed
