#!/usr/bin/env python3
"""Serving under awkward clients, against a running Quaverly on 127.0.0.1:PORT.

1. 20 clients send half a request and 20 connect and send nothing; then one complete
   request: prints how long its answer took.
2. 50 clients at once, 10 requests each on a connection of their own: prints how many
   came back whole (status line, headers, and a body of the announced length).
"""
import socket
import sys
import threading
import time

PORT = int(sys.argv[1])
REQUEST = b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"


def fetch(request=REQUEST, timeout=30):
    with socket.create_connection(("127.0.0.1", PORT), timeout=timeout) as s:
        s.sendall(request)
        data = b""
        while chunk := s.recv(65536):
            data += chunk
    return data


def whole(response):
    head, sep, body = response.partition(b"\r\n\r\n")
    if not sep or not head.startswith(b"HTTP/1.1 200 OK\r\n"):
        return False
    for line in head.split(b"\r\n"):
        if line.lower().startswith(b"content-length:"):
            return int(line.split(b":", 1)[1]) == len(body)
    return True


def behind_idle_clients():
    idle = []
    for _ in range(20):
        s = socket.create_connection(("127.0.0.1", PORT))
        s.sendall(b"GET /show HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: half")
        idle.append(s)
    for _ in range(20):
        idle.append(socket.create_connection(("127.0.0.1", PORT)))
    time.sleep(0.2)
    start = time.perf_counter()
    try:
        outcome = "whole" if whole(fetch(timeout=120)) else "NOT whole"
    except socket.timeout:
        outcome = "no answer"
    elapsed = (time.perf_counter() - start) * 1000
    for s in idle:
        s.close()
    print(f"complete request behind 20 half and 20 silent connections: {elapsed:.1f} ms"
          f" ({outcome})")


def many_clients(clients=50, each=10):
    good = [0] * clients

    def client(i):
        for _ in range(each):
            try:
                good[i] += whole(fetch())
            except OSError:
                pass

    start = time.perf_counter()
    threads = [threading.Thread(target=client, args=(i,)) for i in range(clients)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    elapsed = time.perf_counter() - start
    print(f"{clients} clients x {each} requests: {sum(good)} of {clients * each} answered whole"
          f" in {elapsed:.2f} s")


if __name__ == "__main__":
    time.sleep(0.5)
    behind_idle_clients()
    time.sleep(0.5)
    many_clients()
