#!/usr/bin/env python3
"""Misbehaving print services on 127.0.0.1, for the network printer's tests.

  ipp_stand_in.py printer MODE PORTFILE LOG   a scripted IPP printer; MODE says how it fails:
      well            answers everything (the document's answer after all of it)
      after-create    answers Create-Job, then says nothing to the document
      mid-document    reads 300 bytes of the document, then reads and says nothing more
      close-document  reads 300 bytes of the document, then closes the connection
      silent-final    reads the whole document and never answers it
      error-final     reads the whole document and answers server-error-internal-error
  ipp_stand_in.py mute PORTFILE                a listener that accepts and never reads or answers
                                              (for ipps://: a TLS handshake that never ends)
  ipp_stand_in.py link TARGETPORT PORTFILE     a link to 127.0.0.1:TARGETPORT that stops carrying
                                              data, both ways and on every connection, once 300
                                              bytes of a document have passed; SIGUSR1 brings it
                                              back
  ipp_stand_in.py dns ADDRESS PORTFILE         a name server on ADDRESS, port 53 (UDP), that reads
                                              and never answers

Each writes the port it listens on to PORTFILE once it listens. The printer appends one line to
LOG per request ("Create-Job", "Cancel-Job 7", "document 300", "document-end 2291") and keeps
what it read of each document in LOG.document.
"""
import os
import signal
import socket
import struct
import sys
import threading
import time

PART = 300  # bytes of the document before a failure in the middle of it


def listen(kind=socket.SOCK_STREAM):
    server = socket.socket(socket.AF_INET, kind)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    if kind == socket.SOCK_STREAM:
        server.listen(16)
    return server


def announce(server, portfile):
    with open(portfile + ".tmp", "w") as out:
        out.write(str(server.getsockname()[1]))
    os.rename(portfile + ".tmp", portfile)


def hold_for_ever():
    while True:
        time.sleep(3600)


class Reader:
    """An HTTP request body, plain or chunked, read as far as wanted."""

    def __init__(self, connection):
        self.connection = connection
        self.buffer = b""

    def fill(self):
        data = self.connection.recv(65536)
        if not data:
            raise EOFError
        self.buffer += data

    def line(self):
        while b"\r\n" not in self.buffer:
            self.fill()
        line, self.buffer = self.buffer.split(b"\r\n", 1)
        return line

    def exact(self, count):
        while len(self.buffer) < count:
            self.fill()
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data


class Body:
    def __init__(self, reader, headers):
        self.reader = reader
        self.chunked = headers.get("transfer-encoding", "").lower() == "chunked"
        self.left = int(headers.get("content-length", "0"))
        self.chunk_left = 0
        self.ended = False

    def read(self, count):
        """Up to `count` bytes; b"" at the end of the body."""
        if self.ended:
            return b""
        if not self.chunked:
            count = min(count, self.left)
            data = self.reader.exact(count) if count else b""
            self.left -= len(data)
            self.ended = self.left == 0
            return data
        if self.chunk_left == 0:
            size = int(self.reader.line().split(b";")[0], 16)
            if size == 0:
                while self.reader.line():
                    pass
                self.ended = True
                return b""
            self.chunk_left = size
        data = self.reader.exact(min(count, self.chunk_left))
        self.chunk_left -= len(data)
        if self.chunk_left == 0:
            self.reader.line()
        return data

    def read_exact(self, count):
        data = b""
        while len(data) < count:
            piece = self.read(count - len(data))
            if not piece:
                break
            data += piece
        return data


def read_ipp(body):
    """The operation, request id and operation attributes (name to first value)."""
    header = body.read_exact(8)
    _, operation, request_id = struct.unpack(">HHI", header)
    attributes = {}
    name = None
    while True:
        tag = body.read_exact(1)[0]
        if tag == 0x03:
            return operation, request_id, attributes
        if tag < 0x10:
            continue
        name_length = struct.unpack(">H", body.read_exact(2))[0]
        if name_length:
            name = body.read_exact(name_length).decode()
        value_length = struct.unpack(">H", body.read_exact(2))[0]
        value = body.read_exact(value_length)
        attributes.setdefault(name, value)


def attribute(tag, name, value):
    if isinstance(value, str):
        value = value.encode()
    return struct.pack(">BH", tag, len(name)) + name.encode() + struct.pack(">H", len(value)) + value


def ipp_answer(request_id, status, groups):
    data = struct.pack(">HHI", 0x0200, status, request_id) + b"\x01"
    data += attribute(0x47, "attributes-charset", "utf-8") + attribute(0x48, "attributes-natural-language", "en")
    for tag, attributes in groups:
        data += bytes([tag]) + b"".join(attributes)
    return data + b"\x03"


def send_answer(connection, data):
    connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: %d\r\n\r\n" % len(data)
                       + data)


PRINTER = [
    attribute(0x23, "printer-state", struct.pack(">i", 3)),
    attribute(0x44, "printer-state-reasons", "none"),
    attribute(0x22, "printer-is-accepting-jobs", b"\x01"),
    attribute(0x49, "document-format-supported", "application/vnd.cups-raw"),
    attribute(0x49, "", "text/plain"),
    attribute(0x23, "operations-supported", struct.pack(">i", 0x02)),
    attribute(0x23, "", struct.pack(">i", 0x05)),
    attribute(0x23, "", struct.pack(">i", 0x06)),
    attribute(0x23, "", struct.pack(">i", 0x08)),
    attribute(0x23, "", struct.pack(">i", 0x0B)),
]


def serve_printer(mode, log_path):
    lock = threading.Lock()
    next_job = [7]

    def note(text):
        with lock, open(log_path, "a") as log:
            log.write(text + "\n")

    def handle(connection):
        reader = Reader(connection)
        try:
            while True:
                request_line = reader.line()
                headers = {}
                while True:
                    line = reader.line()
                    if not line:
                        break
                    key, _, value = line.decode().partition(":")
                    headers[key.strip().lower()] = value.strip()
                if headers.get("expect", "").lower() == "100-continue":
                    connection.sendall(b"HTTP/1.1 100 Continue\r\n\r\n")
                body = Body(reader, headers)
                if not request_line.startswith(b"POST"):
                    connection.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
                    continue
                operation, request_id, attributes = read_ipp(body)
                if operation == 0x000B:  # Get-Printer-Attributes
                    send_answer(connection, ipp_answer(request_id, 0, [(0x04, PRINTER)]))
                elif operation == 0x0005:  # Create-Job
                    with lock:
                        job = next_job[0]
                        next_job[0] += 1
                    note("Create-Job")
                    send_answer(connection, ipp_answer(request_id, 0, [(0x02, [
                        attribute(0x21, "job-id", struct.pack(">i", job)),
                        attribute(0x45, "job-uri", "ipp://127.0.0.1/jobs/%d" % job),
                        attribute(0x23, "job-state", struct.pack(">i", 3))])]))
                elif operation == 0x0006:  # Send-Document
                    serve_document(connection, body, request_id)
                    return
                elif operation == 0x0008:  # Cancel-Job
                    job = struct.unpack(">i", attributes.get("job-id", b"\0\0\0\0"))[0]
                    note("Cancel-Job %d" % job)
                    send_answer(connection, ipp_answer(request_id, 0, []))
                else:
                    send_answer(connection, ipp_answer(request_id, 0, []))
                while body.read(65536):
                    pass
        except (EOFError, ConnectionError, OSError):
            pass
        finally:
            connection.close()

    def serve_document(connection, body, request_id):
        if mode == "after-create":
            hold_for_ever()
        document = b""
        limit = PART if mode in ("mid-document", "close-document") else None
        while limit is None or len(document) < limit:
            piece = body.read(65536 if limit is None else limit - len(document))
            if not piece:
                break
            document += piece
        with open(log_path + ".document", "wb") as out:
            out.write(document)
        if limit is not None:
            note("document %d" % len(document))
            if mode == "close-document":
                connection.shutdown(socket.SHUT_RDWR)
                return
            hold_for_ever()
        note("document-end %d" % len(document))
        if mode == "silent-final":
            hold_for_ever()
        status = 0x0500 if mode == "error-final" else 0
        send_answer(connection, ipp_answer(request_id, status, []))

    return handle


def serve_stream(server, handle):
    while True:
        connection, _ = server.accept()
        threading.Thread(target=handle, args=(connection,), daemon=True).start()


def serve_link(server, target_port):
    flowing = threading.Event()
    flowing.set()
    tripped = [False]
    signal.signal(signal.SIGUSR1, lambda *_: flowing.set())

    def carry(source, sink, from_client):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                # The document starts with the page-length set-up.
                if from_client and not tripped[0] and b"\x1bC\x00" in data:
                    cut = data.index(b"\x1bC\x00") + PART
                    sink.sendall(data[:cut])
                    data = data[cut:]
                    tripped[0] = True
                    flowing.clear()
                flowing.wait()
                sink.sendall(data)
            sink.shutdown(socket.SHUT_WR)
        except OSError:
            pass

    def handle(connection):
        flowing.wait()
        try:
            onward = socket.create_connection(("127.0.0.1", target_port))
        except OSError:
            connection.close()
            return
        threading.Thread(target=carry, args=(connection, onward, True), daemon=True).start()
        carry(onward, connection, False)

    serve_stream(server, handle)


def main():
    role = sys.argv[1]
    if role == "printer":
        mode, portfile, log_path = sys.argv[2:5]
        server = listen()
        announce(server, portfile)
        serve_stream(server, serve_printer(mode, log_path))
    elif role == "mute":
        server = listen()
        announce(server, sys.argv[2])
        held = []
        while True:
            held.append(server.accept()[0])
    elif role == "link":
        server = listen()
        announce(server, sys.argv[3])
        serve_link(server, int(sys.argv[2]))
    elif role == "dns":
        server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        server.bind((sys.argv[2], 53))
        announce(server, sys.argv[3])
        while True:
            server.recvfrom(4096)
    else:
        sys.exit("unknown role " + role)


if __name__ == "__main__":
    main()
