// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A random source that hands out exactly the bytes a test scripts, so that a
// draw's result is known in advance.

#include "platform/RandomSource.h"

#include <QMetaType>

#include <cstddef>
#include <utility>
#include <vector>

using TBytes = std::vector<unsigned char>;
Q_DECLARE_METATYPE(TBytes)

// The scripted bytes, then zeros (noting that it ran out); every request is
// recorded, so a test sees how many bytes each draw takes and in how many reads.
class TScriptedBytes : public TRandomByteSource
{
public:
    explicit TScriptedBytes(TBytes Bytes) : FBytes(std::move(Bytes)) {}

    void Fill(unsigned char* Buffer, std::size_t Size) override
    {
        Requests.push_back(Size);
        for (std::size_t I = 0; I < Size; ++I) {
            if (FNext < FBytes.size()) {
                Buffer[I] = FBytes[FNext++];
            } else {
                Buffer[I] = 0;
                Overrun = true;
            }
        }
    }

    std::size_t Used() const { return FNext; }

    std::vector<std::size_t> Requests;
    bool Overrun = false;

private:
    TBytes FBytes;
    std::size_t FNext = 0;
};

// Installs a scripted source for one test and puts the system one back.
class TScriptedRandom
{
public:
    explicit TScriptedRandom(TBytes Bytes) : Source(std::move(Bytes))
    {
        SetRandomByteSourceForTesting(&Source);
    }
    ~TScriptedRandom() { SetRandomByteSourceForTesting(nullptr); }
    TScriptedBytes Source;
};
