# SPDX-License-Identifier: Zlib
"""A one-file FUSE file system whose chosen sectors fail to read with EIO,
as a scratched disc's do: the kernel, the C library and the command see a
real read error. Speaks the kernel's FUSE protocol on /dev/fuse directly, so
it needs no library, only the right to mount (root).

    with FaultyFile(mountpoint, data, bad_sectors={300, 500, 501}) as path:
        ...  # path reads as data, except those 2048-byte sectors

With delay (seconds), each failing read fails only after that long, as a
drive's retries of a bad sector make it wait; failing reads are counted,
and those of one sector alone also by sector.
"""
import collections
import ctypes
import errno
import os
import stat
import struct
import threading
import time

SECTOR = 2048
ROOT, FILE = 1, 2
NAME = b"title.vob"

OP_LOOKUP, OP_FORGET, OP_GETATTR, OP_OPEN, OP_READ, OP_WRITE, OP_STATFS, OP_RELEASE = 1, 2, 3, 14, 15, 16, 17, 18
OP_SETATTR, OP_FALLOCATE = 4, 43
WRITES = {OP_SETATTR, OP_WRITE, OP_FALLOCATE}  # what would change the file
OP_FLUSH, OP_INIT, OP_OPENDIR, OP_RELEASEDIR, OP_ACCESS, OP_DESTROY, OP_BATCH_FORGET = 25, 26, 27, 29, 34, 38, 42
NO_REPLY = {OP_FORGET, OP_BATCH_FORGET}
FOPEN_DIRECT_IO = 1  # every read comes to us, none from the page cache

IN_HEADER = struct.Struct("<IIQQIIII")  # len, opcode, unique, nodeid, uid, gid, pid, padding
OUT_HEADER = struct.Struct("<IiQ")  # len, error, unique
ATTR = struct.Struct("<QQQQQQIIIIIIIIII")


class Unavailable(Exception):
    pass


class FaultyFile:
    def __init__(self, mountpoint, data, bad_sectors, delay=0):
        self.mountpoint = mountpoint
        self.data = data
        self.bad = set(bad_sectors)
        self.delay = delay
        self.failed_reads = 0
        self.sector_reads = collections.Counter()  # failed reads of one sector alone, by sector
        self.opcodes = set()  # every kind of request the kernel made
        self.fd = -1
        self.thread = None

    def attr(self, node):
        if node == ROOT:
            mode, size, nlink = stat.S_IFDIR | 0o755, 0, 2
        else:
            mode, size, nlink = stat.S_IFREG | 0o444, len(self.data), 1
        return ATTR.pack(node, size, (size + 511) // 512, 0, 0, 0, 0, 0, 0, mode, nlink, 0, 0, 0, SECTOR, 0)

    def handle(self, opcode, node, body):
        """(error, payload) for one request."""
        if opcode == OP_INIT:
            major, minor, readahead, flags = struct.unpack_from("<IIII", body)
            # Protocol 7.22 keeps the reply short; no read-ahead, so that a
            # read asks for what the program asked for.
            return 0, struct.pack("<IIIIHHI", 7, 22, 0, 0, 1, 1, 128 * 1024)
        if opcode == OP_LOOKUP:
            if node != ROOT or body.rstrip(b"\0") != NAME:
                return -errno.ENOENT, b""
            return 0, struct.pack("<QQQQII", FILE, 0, 1, 1, 0, 0) + self.attr(FILE)
        if opcode == OP_GETATTR:
            return 0, struct.pack("<QII", 1, 0, 0) + self.attr(node)
        if opcode == OP_OPEN:
            return 0, struct.pack("<QII", 0, FOPEN_DIRECT_IO, 0)
        if opcode == OP_OPENDIR:
            return 0, struct.pack("<QII", 0, 0, 0)
        if opcode == OP_READ:
            _, offset, size = struct.unpack_from("<QQI", body)
            end = min(offset + size, len(self.data))
            first, last = offset // SECTOR, (max(end, offset + 1) - 1) // SECTOR
            if any(s in self.bad for s in range(first, last + 1)):
                self.failed_reads += 1
                if first == last:
                    self.sector_reads[first] += 1
                if self.delay:
                    time.sleep(self.delay)
                return -errno.EIO, b""
            return 0, self.data[offset:end]
        if opcode in (OP_RELEASE, OP_RELEASEDIR, OP_FLUSH, OP_ACCESS):
            return 0, b""
        if opcode == OP_STATFS:
            return 0, struct.pack("<QQQQQIIII", 0, 0, 0, 0, 0, SECTOR, 255, SECTOR, 0) + bytes(24)
        return -errno.ENOSYS, b""

    def serve(self):
        while True:
            try:
                request = os.read(self.fd, 1 << 20)
            except OSError as e:
                if e.errno in (errno.ENODEV, errno.EBADF):  # unmounted
                    return
                if e.errno in (errno.EINTR, errno.ENOENT, errno.EAGAIN):
                    continue
                raise
            _, opcode, unique, node, _, _, _, _ = IN_HEADER.unpack_from(request)
            if opcode == OP_DESTROY:
                return
            if opcode in NO_REPLY:
                continue
            self.opcodes.add(opcode)
            error, payload = self.handle(opcode, node, request[IN_HEADER.size:])
            try:
                os.write(self.fd, OUT_HEADER.pack(OUT_HEADER.size + len(payload), error, unique) + payload)
            except OSError as e:
                if e.errno != errno.ENOENT:  # the request was interrupted meanwhile
                    raise

    def mount(self, test):
        """Mounted for the test case, unmounted after it; skips the case
        where FUSE cannot be mounted. The file's path."""
        try:
            path = self.__enter__()
        except Unavailable as e:
            test.skipTest(str(e))
        test.addCleanup(self.__exit__)
        return path

    def __enter__(self):
        if os.geteuid() != 0 or not os.path.exists("/dev/fuse"):
            raise Unavailable("mounting a FUSE file system needs root and /dev/fuse")
        self.fd = os.open("/dev/fuse", os.O_RDWR)
        libc = ctypes.CDLL(None, use_errno=True)
        options = f"fd={self.fd},rootmode=40000,user_id=0,group_id=0,allow_other".encode()
        if libc.mount(b"pellicor-faultfs", self.mountpoint.encode(), b"fuse", 6, options) != 0:  # nosuid, nodev
            err = ctypes.get_errno()
            os.close(self.fd)
            raise Unavailable(f"mount: {os.strerror(err)}")
        self.libc = libc
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()
        self.path = os.path.join(self.mountpoint, NAME.decode())
        return self.path

    def __exit__(self, *exc):
        self.libc.umount2(self.mountpoint.encode(), 2)  # MNT_DETACH
        os.close(self.fd)
        self.thread.join(5)
