"""One GET on its own connection to a Quaverly on the loopback, as the benchmarks send it."""
import socket
import sys
import time


def once(port, target):
    """Milliseconds to the last byte of the answer; exits when it is not a 200."""
    request = ("GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % (target, port)).encode()
    start = time.perf_counter()
    with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
        s.sendall(request)
        received = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            received += chunk
    elapsed = (time.perf_counter() - start) * 1000
    if not received.startswith(b"HTTP/1.1 200"):
        sys.exit("%s answered: %r" % (target, received[:200]))
    return elapsed
