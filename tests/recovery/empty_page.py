#!/usr/bin/env python3
"""Empties an index page of a compact-format tablespace the way servers that
do not clear the page's body do: the page header, the infimum's link and the
directory say the page holds no record, and the bytes of the old records
stay past the heap top. Writes the page's checksum again (full_crc32 or
crc32, as the tablespace's flags say).

Usage: empty_page.py TABLESPACE PAGE"""
import os
import struct
import sys

sys.dont_write_bytecode = True  # nothing left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "damage"))
from campaign import crc32c  # noqa: E402  (the damage campaign's CRC-32C)

PAGE = 16384
HEADER = 38  # the index page header follows the FIL header


def main():
    path, number = sys.argv[1], int(sys.argv[2])
    with open(path, "r+b") as f:
        flags = struct.unpack(">I", f.read(PAGE)[HEADER + 16:HEADER + 20])[0]
        f.seek(number * PAGE)
        page = bytearray(f.read(PAGE))
        if struct.unpack(">H", page[24:26])[0] != 17855 or not struct.unpack(">H", page[HEADER + 4:HEADER + 6])[0] & 0x8000:
            sys.exit("page %d is no compact-format index page" % number)
        struct.pack_into(">HHHHHHHH", page, HEADER, 2, 120, 0x8002, 0, 0, 0, 5, 0)
        struct.pack_into(">H", page, HEADER + 16, 0)  # records
        struct.pack_into(">H", page, 97, 112 - 99)  # infimum -> supremum
        page[94] = (page[94] & 0xF0) | 1  # each owns itself
        page[107] = (page[107] & 0xF0) | 1
        struct.pack_into(">HH", page, PAGE - 8 - 4, 112, 99)  # slots 1 and 0
        if flags & 0x10:  # full_crc32
            struct.pack_into(">I", page, PAGE - 4, crc32c(page[:PAGE - 4]))
        else:
            c = crc32c(page[4:26]) ^ crc32c(page[38:PAGE - 8])
            struct.pack_into(">I", page, 0, c)
            struct.pack_into(">I", page, PAGE - 8, c)
        f.seek(number * PAGE)
        f.write(page)


if __name__ == "__main__":
    main()
