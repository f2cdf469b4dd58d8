# called.py <bcalled.dbf>: the live records of the caller's session table
# and how many of them are called, read from the file with the table's own
# field descriptors: "<records> <called>". Shared by the caller scripts.
import struct, sys
with open(sys.argv[1], "rb") as f:
    data = f.read()
count, = struct.unpack("<I", data[4:8])
hlen, rlen = struct.unpack("<HH", data[8:12])
offset, at, pos = None, 32, 1
while data[at] != 0x0D:
    name = data[at:at + 11].split(b"\0")[0].decode()
    if name == "CALLED":
        offset = pos
    pos += data[at + 16]
    at += 32
live = called = 0
for i in range(count):
    rec = data[hlen + i * rlen:hlen + (i + 1) * rlen]
    if rec[:1] == b"*":
        continue
    live += 1
    called += rec[offset:offset + 1] in (b"T", b"t", b"Y", b"y")
print(live, called)
