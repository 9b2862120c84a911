/* SPDX-License-Identifier: Zlib */
// A stream being damaged the ways tests damage real streams, and where each
// of its original 2048-byte packs now stands (-1 once any of its bytes was
// hit), so that a test can tell which packs a repair must give back whole.
#ifndef PELLICOR_TESTS_DAMAGEDSTREAM_H
#define PELLICOR_TESTS_DAMAGEDSTREAM_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "PackBuilder.h"
#include "repair/PackLayout.h"

namespace pellicor {
namespace test {

class DamagedStream {
public:
    explicit DamagedStream(const Bytes &clean) : m_bytes(clean)
    {
        for (size_t at = 0; at + PACK_SIZE <= clean.size(); at += PACK_SIZE)
            m_vPacks.push_back(int64_t(at));
    }
    void Overwrite(size_t at, const Bytes &with)
    {
        Hit(at, at + with.size());
        std::copy(with.begin(), with.end(), m_bytes.begin() + long(at));
    }
    void Insert(size_t at, const Bytes &what)
    {
        for (int64_t &p : m_vPacks) {
            if (p >= 0 && p < int64_t(at) && int64_t(at) < p + PACK_SIZE)
                p = -1;
            else if (p >= int64_t(at))
                p += int64_t(what.size());
        }
        m_bytes.insert(m_bytes.begin() + long(at), what.begin(), what.end());
    }
    void Erase(size_t at, size_t n)
    {
        m_bErased = true;
        Hit(at, at + n);
        for (int64_t &p : m_vPacks)
            if (p >= int64_t(at + n))
                p -= int64_t(n);
        m_bytes.erase(m_bytes.begin() + long(at), m_bytes.begin() + long(at + n));
    }
    void Truncate(size_t n)
    {
        Hit(n, m_bytes.size());
        m_bytes.resize(n);
    }
    const Bytes &Data() const { return m_bytes; }
    // Bytes were taken out: a damaged pack may still pass the rule and end
    // inside the whole pack after it.
    bool Erased() const { return m_bErased; }
    size_t Size() const { return m_bytes.size(); }
    // Flips bit nBit % 8 of byte nBit / 8.
    void FlipBit(size_t nBit)
    {
        Hit(nBit / 8, nBit / 8 + 1);
        m_bytes[nBit / 8] ^= uint8_t(1u << (nBit % 8));
    }
    // Where the original pack n now stands; -1 once any of its bytes was hit.
    int64_t At(size_t n) const { return m_vPacks[n]; }
    // Offsets of the original packs left whole, ascending.
    std::vector<int64_t> Intact() const
    {
        std::vector<int64_t> v;
        for (int64_t p : m_vPacks)
            if (p >= 0)
                v.push_back(p);
        return v;
    }

private:
    void Hit(size_t nBegin, size_t nEnd)
    {
        for (int64_t &p : m_vPacks)
            if (p >= 0 && p < int64_t(nEnd) && p + PACK_SIZE > int64_t(nBegin))
                p = -1;
    }
    Bytes m_bytes;
    std::vector<int64_t> m_vPacks;
    bool m_bErased = false;
};

} // namespace test
} // namespace pellicor

#endif
