// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The floor of `kestrix /file NAME` (bench_cmdline.sh): a bare C program that
// does the same work with nothing around it. Random bytes from getrandom in
// 64 KiB blocks, each wiped once used; every character one draw from the pool
// with rejection (one byte per draw for pools up to 256 entries, two bytes,
// the first the least significant, up to 65536); COUNT lines of LENGTH
// characters separated by CR LF; an unnamed file (O_TMPFILE, mode 0600) in
// the target's folder, written, flushed with fsync, linked under a hidden
// name beside the target and renamed over it.
//
// Usage: file_floor design COUNT LENGTH NAME
//            the design pool: 63 entries, the digits 2 to 9 twice, written as ASCII
//        file_floor utf8 COUNT LENGTH NAME
//            10,000 distinct characters from U+4E00 on, written as UTF-8
//            with a byte-order mark

#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <libgen.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

enum
{
    BlockSize = 64 * 1024,
    Utf8PoolSize = 10000,
    Utf8PoolStart = 0x4E00,
};

static unsigned char Block[BlockSize];
static size_t BlockNext = BlockSize;

static void Fail(const char* What)
{
    fprintf(stderr, "file_floor: %s: %s\n", What, strerror(errno));
    exit(1);
}

static unsigned ReadByte(void)
{
    if (BlockNext == BlockSize) {
        explicit_bzero(Block, sizeof Block);
        size_t Got = 0;
        while (Got < BlockSize) {
            const ssize_t N = getrandom(Block + Got, BlockSize - Got, 0);
            if (N < 0) {
                if (errno == EINTR)
                    continue;
                Fail("getrandom");
            }
            Got += (size_t)N;
        }
        BlockNext = 0;
    }
    return Block[BlockNext++];
}

// One pool entry as the bytes it is written as.
struct TEntry
{
    unsigned char Bytes[4];
    unsigned Size;
};

static void EncodeEntry(struct TEntry* Entry, uint32_t C)
{
    if (C < 0x80) {
        Entry->Bytes[0] = (unsigned char)C;
        Entry->Size = 1;
    } else if (C < 0x800) {
        Entry->Bytes[0] = (unsigned char)(0xC0 | (C >> 6));
        Entry->Bytes[1] = (unsigned char)(0x80 | (C & 0x3F));
        Entry->Size = 2;
    } else {
        Entry->Bytes[0] = (unsigned char)(0xE0 | (C >> 12));
        Entry->Bytes[1] = (unsigned char)(0x80 | ((C >> 6) & 0x3F));
        Entry->Bytes[2] = (unsigned char)(0x80 | (C & 0x3F));
        Entry->Size = 3;
    }
}

int main(int argc, char** argv)
{
    if (argc != 5 || (strcmp(argv[1], "design") != 0 && strcmp(argv[1], "utf8") != 0)) {
        fprintf(stderr, "usage: file_floor design|utf8 COUNT LENGTH NAME\n");
        return 2;
    }
    const int Utf8 = strcmp(argv[1], "utf8") == 0;
    const long Count = atol(argv[2]);
    const long Length = atol(argv[3]);
    const char* Target = argv[4];
    if (Count < 1 || Length < 1)
        return 2;

    // The pool.
    static struct TEntry Pool[Utf8PoolSize];
    unsigned PoolSize = 0;
    if (Utf8) {
        for (uint32_t I = 0; I < Utf8PoolSize; ++I)
            EncodeEntry(&Pool[PoolSize++], Utf8PoolStart + I);
    } else {
        // The design values: letters and digits without the look-alikes
        // 1 i I l 0 o O, the digits doubled.
        const char* Design = "abcdefghjkmnpqrstuvwxyz"
                             "ABCDEFGHJKLMNPQRSTUVWXYZ"
                             "23456789"
                             "23456789";
        for (const char* P = Design; *P != '\0'; ++P)
            EncodeEntry(&Pool[PoolSize++], (unsigned char)*P);
    }
    const unsigned DrawBytes = PoolSize <= 256 ? 1 : 2;
    const uint32_t Range = DrawBytes == 1 ? 256 : 65536;
    const uint32_t Limit = Range - Range % PoolSize;

    // The whole text.
    unsigned MaxEntry = 1;
    for (unsigned I = 0; I < PoolSize; ++I)
        if (Pool[I].Size > MaxEntry)
            MaxEntry = Pool[I].Size;
    const size_t Capacity = 3 + (size_t)Count * ((size_t)Length * MaxEntry + 2);
    unsigned char* Text = malloc(Capacity);
    if (Text == NULL)
        Fail("malloc");
    unsigned char* Out = Text;
    if (Utf8) {
        *Out++ = 0xEF;
        *Out++ = 0xBB;
        *Out++ = 0xBF;
    }
    for (long Line = 0; Line < Count; ++Line) {
        if (Line > 0) {
            *Out++ = '\r';
            *Out++ = '\n';
        }
        for (long I = 0; I < Length; ++I) {
            uint32_t Raw;
            do {
                Raw = ReadByte();
                if (DrawBytes == 2)
                    Raw |= ReadByte() << 8;
            } while (Raw >= Limit);
            const struct TEntry* Entry = &Pool[Raw % PoolSize];
            if (Entry->Size == 1) {
                *Out++ = Entry->Bytes[0];
            } else {
                memcpy(Out, Entry->Bytes, Entry->Size);
                Out += Entry->Size;
            }
        }
    }
    explicit_bzero(Block, sizeof Block);

    // The atomic replace.
    char* Copy = strdup(Target);
    char* Base = strdup(Target);
    if (Copy == NULL || Base == NULL)
        Fail("strdup");
    const char* Folder = dirname(Copy);
    const int Fd = open(Folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (Fd < 0)
        Fail("open O_TMPFILE");
    for (const unsigned char* P = Text; P < Out;) {
        const ssize_t N = write(Fd, P, (size_t)(Out - P));
        if (N < 0) {
            if (errno == EINTR)
                continue;
            Fail("write");
        }
        P += N;
    }
    if (fsync(Fd) != 0)
        Fail("fsync");
    char Hidden[4096];
    char Proc[64];
    snprintf(Proc, sizeof Proc, "/proc/self/fd/%d", Fd);
    for (int Attempt = 0;; ++Attempt) {
        unsigned char Tag[4];
        if (getrandom(Tag, sizeof Tag, 0) != (ssize_t)sizeof Tag)
            Fail("getrandom");
        snprintf(Hidden, sizeof Hidden, "%s/.%s.%02x%02x%02x%02x", Folder, basename(Base), Tag[0],
                 Tag[1], Tag[2], Tag[3]);
        if (linkat(AT_FDCWD, Proc, AT_FDCWD, Hidden, AT_SYMLINK_FOLLOW) == 0)
            break;
        if (errno != EEXIST || Attempt == 100)
            Fail("linkat");
    }
    if (close(Fd) != 0)
        Fail("close");
    if (rename(Hidden, Target) != 0)
        Fail("rename");
    free(Text);
    free(Copy);
    free(Base);
    return 0;
}
