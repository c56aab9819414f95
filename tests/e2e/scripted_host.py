#!/usr/bin/env python3
"""A scripted host for the end-to-end checks: listens on 127.0.0.1 below
port 32768, writes its port to PORTFILE, sends a screen with a red block and
the word "hello", appends what arrives to RECVFILE, and closes the
connection once the file CLOSEFLAG exists."""
import os, random, socket, sys, time

portfile, recvfile, closeflag = sys.argv[1:4]
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
for _ in range(200):
    port = random.randint(20000, 32000)
    try:
        s.bind(("127.0.0.1", port))
        break
    except OSError:
        continue
s.listen(1)
with open(portfile + ".tmp", "w") as f:
    f.write(str(port))
os.rename(portfile + ".tmp", portfile)
s.settimeout(60)
conn, _ = s.accept()
conn.sendall(b"\x1b[2J\x1b[H\x1b[41m RED \x1b[0m hello world\r\n")
conn.settimeout(0.1)
deadline = time.time() + 120
while time.time() < deadline and not os.path.exists(closeflag):
    try:
        data = conn.recv(4096)
        if not data:
            break
        with open(recvfile, "ab") as f:
            f.write(data)
    except socket.timeout:
        pass
conn.close()
