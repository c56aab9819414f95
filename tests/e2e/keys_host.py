#!/usr/bin/env python3
"""A host for the key checks: listens on 127.0.0.1 below port 32768, writes
its port to PORTFILE, appends what arrives to RECVFILE, offers to echo
(IAC WILL ECHO, which turns local echo off) once the file ECHOFLAG exists,
sends the compact protocol's "terminal on" (which starts line mode) once
LINEFLAG exists, and closes once CLOSEFLAG exists."""
import os, random, socket, sys, time

portfile, recvfile, echoflag, lineflag, closeflag = sys.argv[1:6]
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
conn.sendall(b"\x1b[2J\x1b[Hkeys\r\n")
conn.settimeout(0.1)
line_sent = echo_sent = False
deadline = time.time() + 120
while time.time() < deadline and not os.path.exists(closeflag):
    if not echo_sent and os.path.exists(echoflag):
        conn.sendall(b"\xff\xfb\x01")
        echo_sent = True
    if not line_sent and os.path.exists(lineflag):
        conn.sendall(b"\x0e\x18" + bytes([32 + 25]))
        line_sent = True
    try:
        data = conn.recv(4096)
        if not data:
            break
        with open(recvfile, "ab") as f:
            f.write(data)
    except socket.timeout:
        pass
conn.close()
