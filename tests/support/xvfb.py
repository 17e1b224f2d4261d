#!/usr/bin/env python3
"""A private X display for window tests, and pictures of its windows.

  xvfb.py serve             starts Xvfb on a free display, prints its name
                            (":N") and ends it, by its pid, when standard
                            input closes
  xvfb.py picture :N TITLE  writes the window named TITLE as a binary PPM
                            (P6) on standard output; exit 1 when there is none

Standard library only; the X side needs Xvfb (xvfb) and xwd (x11-apps).
"""

import os
import signal
import struct
import subprocess
import sys


def serve():
    read_fd, write_fd = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-nolisten", "tcp", "-screen", "0", "1280x800x24"],
        pass_fds=(write_fd,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    with os.fdopen(read_fd, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    number = number.strip().decode()
    if not number.isdigit():
        server.kill()
        server.wait()
        print("error Xvfb did not start", flush=True)
        return 1

    def stop(*_):
        try:
            os.kill(server.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            server.wait(timeout=5)
        except subprocess.TimeoutExpired:
            os.kill(server.pid, signal.SIGKILL)
            server.wait()
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    print(":" + number, flush=True)
    sys.stdin.buffer.read()
    stop()
    return 0


def read_xwd(data):
    """(width, height, rows of (r, g, b)) of a ZPixmap XWD file of 24 or 32 bits per pixel."""
    fields = struct.unpack(">25I", data[:100])
    header_size, version, pixmap_format = fields[0], fields[1], fields[2]
    width, height = fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    ncolors = fields[19]
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("unsupported XWD: version %d format %d bpp %d" % (version, pixmap_format, bits_per_pixel))
    offset = header_size + ncolors * 12
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"
    shifts = [(mask & -mask).bit_length() - 1 for mask in masks]
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * step]
        row = []
        for x in range(width):
            value = int.from_bytes(line[x * step: x * step + step], order)
            row.append(tuple((value & m) >> s for m, s in zip(masks, shifts)))
        rows.append(row)
    return width, height, rows


def xwd_to_rgb(data):
    """(width, height, RGB bytes) of an XWD file; the common 32-bit
    little-endian 0xRRGGBB layout by slices, anything else through read_xwd."""
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks, ncolors = fields[14:17], fields[19]
    if (fields[1], fields[2], byte_order, bits_per_pixel) == (7, 2, 0, 32) and masks == (0xFF0000, 0xFF00, 0xFF):
        offset = header_size + ncolors * 12
        out = bytearray(width * height * 3)
        for y in range(height):
            line = data[offset + y * bytes_per_line: offset + y * bytes_per_line + width * 4]
            row = out[y * width * 3: (y + 1) * width * 3]
            row[0::3], row[1::3], row[2::3] = line[2::4], line[1::4], line[0::4]
            out[y * width * 3: (y + 1) * width * 3] = row
        return width, height, bytes(out)
    width, height, rows = read_xwd(data)
    return width, height, bytes(channel for row in rows for pixel in row for channel in pixel)


def picture(display, title):
    env = dict(os.environ, DISPLAY=display)
    shot = subprocess.run(["xwd", "-silent", "-name", title], env=env, capture_output=True)
    if shot.returncode != 0 or len(shot.stdout) < 100:
        sys.stderr.write(shot.stderr.decode(errors="replace"))
        return 1
    width, height, rgb = xwd_to_rgb(shot.stdout)
    out = sys.stdout.buffer
    out.write(b"P6\n%d %d\n255\n" % (width, height))
    out.write(rgb)
    out.flush()
    return 0


def main(argv):
    if len(argv) == 2 and argv[1] == "serve":
        return serve()
    if len(argv) == 4 and argv[1] == "picture":
        return picture(argv[2], argv[3])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
