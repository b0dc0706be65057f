"""The Wayland wire protocol, as much of it as the tests' own small clients speak (the activation
token's, KWin's fake keyboard): requests written, events read off the compositor's socket."""

import struct


def string(text):
    """A string argument: its length with the NUL, the text, the NUL, padded to 32 bits."""
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


def message(object_id, opcode, payload=b""):
    """A request to `object_id`: the object, the size and opcode, the arguments."""
    return struct.pack("<II", object_id, (8 + len(payload)) << 16 | opcode) + payload


def events(sock, peer):
    """The events that come on `sock`, one (sender, opcode, body) at a time, for as long as the
    caller takes them; `peer` names the compositor in the error when it closes the connection."""
    buffer = b""
    while True:
        while len(buffer) < 8 or len(buffer) < (struct.unpack_from("<I", buffer, 4)[0] >> 16):
            chunk = sock.recv(65536)
            if not chunk:
                raise AssertionError("%s closed the connection" % peer)
            buffer += chunk
        sender, word = struct.unpack_from("<II", buffer)
        size, opcode = word >> 16, word & 0xFFFF
        body, buffer = buffer[8:size], buffer[size:]
        yield sender, opcode, body


def registry_global(body):
    """The name, interface and version a wl_registry.global event announces."""
    name, length = struct.unpack_from("<II", body)
    interface = body[8:8 + length - 1].decode()
    version = struct.unpack_from("<I", body, 8 + ((length + 3) & ~3))[0]
    return name, interface, version
