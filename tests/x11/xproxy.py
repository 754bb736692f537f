"""A display of its own between a program and a real Xvfb, passing the X protocol
through, except for what a test asks it to change:

- `formats`: the pixmap formats the program is told of, {depth: (bits per pixel,
  scanline pad)}. Images the program then sends in such a format are turned back into
  the server's own, as a server that stores them that way would show them. Only 24 and
  32 bits per pixel, the byte order of this machine.
- `on_request(major, minor)`: called with each request; when it returns true the
  request is not passed on and the program's connection is closed, as when the server
  dies while the request is on its way (the callback can kill the real server too).
"""
import os
import socket
import struct
import threading

PUT_IMAGE = 72
Z_PIXMAP = 2


def _round_up(bits, pad):
    return (bits + pad - 1) // pad * pad // 8


class XProxy:
    def __init__(self, server, formats=None, on_request=None):
        self.server = server
        self.formats = dict(formats or {})
        self.on_request = on_request
        self.real_formats = {}
        self.listener, self.name = self._listen()
        self.closed = False
        self.connections = []
        threading.Thread(target=self._accept, daemon=True).start()

    @staticmethod
    def _listen():
        # Xlib looks for display :N first at this abstract socket name; numbers far
        # above those Xvfb picks for itself, which it would skip anyway while taken.
        for number in range(700 + os.getpid() % 200, 1000):
            if os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                listener.bind(f"\0/tmp/.X11-unix/X{number}")
            except OSError:
                listener.close()
                continue
            listener.listen(4)
            return listener, f":{number}"
        raise AssertionError("no free display number for the proxy")

    def env(self, **more):
        return self.server.env(DISPLAY=self.name, **more)

    def close(self):
        self.closed = True
        self.listener.close()
        for sock in self.connections:
            _close(sock)

    def _accept(self):
        while not self.closed:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            upstream.connect(f"/tmp/.X11-unix/X{self.server.name[1:]}")
            self.connections += [client, upstream]
            threading.Thread(target=self._requests, args=(client, upstream), daemon=True).start()
            threading.Thread(target=self._replies, args=(upstream, client), daemon=True).start()

    def _requests(self, client, upstream):
        """The program's side: its connection setup, then one request after another."""
        buffer = bytearray()
        setup_done = False
        try:
            while True:
                if not setup_done:
                    if len(buffer) >= 12:
                        assert buffer[0:1] == b"l", "only a little-endian program"
                        name, data = struct.unpack_from("<HH", buffer, 6)
                        size = 12 + _round_up(name * 8, 32) + _round_up(data * 8, 32)
                        if len(buffer) >= size:
                            upstream.sendall(bytes(buffer[:size]))
                            del buffer[:size]
                            setup_done = True
                            continue
                elif len(buffer) >= 4:
                    words = struct.unpack_from("<H", buffer, 2)[0]
                    header = 4
                    if words == 0 and len(buffer) >= 8:
                        words = struct.unpack_from("<I", buffer, 4)[0]
                        header = 8
                    if words and len(buffer) >= words * 4:
                        request = bytes(buffer[:words * 4])
                        del buffer[:words * 4]
                        if self.on_request and self.on_request(request[0], request[1]):
                            _close(client)
                            _close(upstream)
                            return
                        upstream.sendall(self._translate(request, header))
                        continue
                chunk = client.recv(1 << 16)
                if not chunk:
                    break
                buffer += chunk
        except OSError:
            pass
        _close(upstream)

    def _translate(self, request, header):
        if request[0] != PUT_IMAGE or request[1] != Z_PIXMAP:
            return request
        body = header + 20
        width, height = struct.unpack_from("<HH", request, header + 8)
        depth = request[header + 17]
        told, real = self.formats.get(depth), self.real_formats.get(depth)
        if told is None or told == real:
            return request
        (bpp_in, pad_in), (bpp_out, pad_out) = told, real
        assert {bpp_in, bpp_out} <= {24, 32}
        stride_in, stride_out = _round_up(width * bpp_in, pad_in), _round_up(width * bpp_out, pad_out)
        step_in, step_out = bpp_in // 8, bpp_out // 8
        out = bytearray(stride_out * height)
        for y in range(height):
            row = request[body + y * stride_in:body + y * stride_in + width * step_in]
            at = y * stride_out
            for byte in range(3):
                out[at + byte:at + width * step_out:step_out] = row[byte::step_in]
        fields = request[header:body]
        words = (body - header + 4 + len(out)) // 4
        if words <= 0xFFFF:
            return struct.pack("<BBH", PUT_IMAGE, Z_PIXMAP, words) + fields + bytes(out)
        return struct.pack("<BBHI", PUT_IMAGE, Z_PIXMAP, 0, words + 1) + fields + bytes(out)

    def _replies(self, upstream, client):
        """The server's side: its answer to the setup, with the formats the test
        chose, then everything as it comes."""
        buffer = bytearray()
        try:
            while len(buffer) < 8 or len(buffer) < 8 + struct.unpack_from("<H", buffer, 6)[0] * 4:
                chunk = upstream.recv(1 << 16)
                if not chunk:
                    raise OSError
                buffer += chunk
            if buffer[0] == 1:
                vendor = struct.unpack_from("<H", buffer, 24)[0]
                count = buffer[29]
                at = 40 + _round_up(vendor * 8, 32)
                for i in range(count):
                    depth, bpp, pad = buffer[at + 8 * i:at + 8 * i + 3]
                    self.real_formats[depth] = (bpp, pad)
                    if depth in self.formats:
                        buffer[at + 8 * i + 1:at + 8 * i + 3] = bytes(self.formats[depth])
            client.sendall(bytes(buffer))
            while True:
                chunk = upstream.recv(1 << 16)
                if not chunk:
                    break
                client.sendall(chunk)
        except OSError:
            pass
        _close(client)


def _close(sock):
    try:
        sock.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    sock.close()
