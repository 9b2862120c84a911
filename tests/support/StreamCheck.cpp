// SPDX-License-Identifier: Zlib
#include "StreamCheck.h"

#include "repair/PackLayout.h"

namespace pellicor {
namespace test {

// Checks that a repaired stream consists of its source's packs in order, changed in nothing but
// clock bits. MatchesSourceInOrder blanks the clock fields of each target pack with
// WithoutClockBits, searches for a source pack that blanks to the same bytes, then demands that
// the stamps moved as far as the SCR did. StampPositions finds the stamp fields for both steps. It
// walks packet lengths from the pack header on, so it needs a valid pack.
const uint8_t kScrFieldBits[5] = {0x3B, 0xFF, 0xFB, 0xFF, 0xF8};
// 33 bits are set, 3 + 8 + 7 + 8 + 7; the clear ones are prefix and marker bits, which still take
// part in the comparison.
const uint8_t kStampFieldBits[5] = {0x0E, 0xFF, 0xFE, 0xFF, 0xFE};

// The ids whose packets carry no optional PES header, and the system
// header, which re-stamping passes by.
static bool MayCarryStamps(uint8_t nId)
{
    static const uint8_t kNoHeader[] = {0xBB, 0xBC, 0xBE, 0xBF, 0xF0, 0xF1, 0xF2, 0xF8, 0xFF};
    for (uint8_t x : kNoHeader)
        if (x == nId)
            return false;
    return true;
}

std::vector<size_t> StampPositions(const uint8_t *pPack)
{
    std::vector<size_t> v;
    size_t pos = 14 + (pPack[13] & 7);
    while (pos + 6 <= size_t(PACK_SIZE)) {
        const size_t nLen = size_t(pPack[pos + 4]) << 8 | pPack[pos + 5];
        if (pos + 6 + nLen > size_t(PACK_SIZE))
            break;
        const uint8_t *p = pPack + pos;
        // The order matters: nLen > 3 keeps p[8] inside the packet before it is read, and p[8] + 3
        // <= nLen then keeps the announced header inside it.
        if (nLen > 3 && MayCarryStamps(p[3]) && (p[6] >> 6) == 2 && p[8] + 3u <= nLen) {
            const unsigned nFlags = p[7] >> 6, nHeader = p[8];
            if ((nFlags == 2 && nHeader >= 5) || (nFlags == 3 && nHeader >= 10))
                v.push_back(pos + 9);
            if (nFlags == 3 && nHeader >= 10)
                v.push_back(pos + 14);
        }
        pos += 6 + nLen;
    }
    return v;
}

Bytes WithoutClockBits(const uint8_t *pPack)
{
    Bytes b(pPack, pPack + PACK_SIZE);
    for (int i = 0; i < 5; ++i)
        b[4 + i] = uint8_t(b[4 + i] & ~kScrFieldBits[i]);
    for (size_t at : StampPositions(pPack))
        for (int i = 0; i < 5; ++i)
            b[at + i] = uint8_t(b[at + i] & ~kStampFieldBits[i]);
    return b;
}

::testing::AssertionResult MatchesSourceInOrder(const Bytes &target, const Bytes &source,
                                                std::vector<int64_t> *pOffsets)
{
    if (target.size() % PACK_SIZE != 0)
        return ::testing::AssertionFailure() << "target size " << target.size() << " is not whole packs";
    size_t from = 0;
    for (size_t t = 0; t < target.size(); t += PACK_SIZE) {
        if (!IsValidPack(&target[t]))
            return ::testing::AssertionFailure() << "target pack " << t / PACK_SIZE << " is not a valid pack";
        const Bytes want = WithoutClockBits(&target[t]);
        size_t at = from;
        // Advances by single bytes, so a source pack is found at any offset, also behind stray
        // bytes.
        for (; at + PACK_SIZE <= source.size(); ++at) {
            if (source[at] == want[0] && IsValidPack(&source[at]) && WithoutClockBits(&source[at]) == want)
                break;
        }
        if (at + PACK_SIZE > source.size())
            return ::testing::AssertionFailure() << "target pack " << t / PACK_SIZE << " (target offset " << t
                                                 << ") matches no source pack at or after source offset " << from;
        // The mask makes a move backwards compare modulo the clock: 60 ticks back becomes 2^33 -
        // 60 for SCR and stamps alike.
        const int64_t llMoved = (ReadScr(&target[t]) - ReadScr(&source[at])) & CLOCK_MASK;
        // The target's positions serve for the source pack too, because the bytes that determine
        // them are outside the masks and have just compared equal.
        for (size_t k : StampPositions(&target[t])) {
            if (((ReadTimeStamp(&target[t + k]) - ReadTimeStamp(&source[at + k])) & CLOCK_MASK) != llMoved)
                return ::testing::AssertionFailure() << "target pack " << t / PACK_SIZE << ": the stamp at byte " << k
                                                     << " moved otherwise than the SCR (" << llMoved << ")";
        }
        if (pOffsets)
            pOffsets->push_back(int64_t(at));
        from = at + PACK_SIZE;
    }
    return ::testing::AssertionSuccess();
}

} // namespace test
} // namespace pellicor
