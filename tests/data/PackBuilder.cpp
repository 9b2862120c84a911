// SPDX-License-Identifier: Zlib
#include "PackBuilder.h"

#include <stdexcept>

namespace pellicor {
namespace test {

// Assembles a program stream pack in a growing byte vector. The constructor lays down a 14-byte
// header that Scr and MuxRate overwrite in place, while packets are appended behind it through
// AppendPacket. Stuffing has to precede the first packet, because it cuts the vector back to the
// header. Build closes the pack with a padding packet and BuildRaw with bare fill; both leave the
// builder unchanged, so it can be extended and built again.
void EncodeTimeStamp(uint8_t *p, uint8_t nPrefix, int64_t llValue)
{
    uint64_t n = uint64_t(llValue) & ((uint64_t(1) << 33) - 1);
    // The 33 bits are split 3, 15 and 15, each group closed by a marker bit: prefix 2 with 90000
    // gives 21 00 05 BF 21.
    p[0] = uint8_t(nPrefix << 4 | (n >> 30 & 7) << 1 | 1);
    p[1] = uint8_t(n >> 22);
    p[2] = uint8_t((n >> 15 & 0x7F) << 1 | 1);
    p[3] = uint8_t(n >> 7);
    p[4] = uint8_t((n & 0x7F) << 1 | 1);
}

PackBuilder::PackBuilder() : m_bytes(14, 0)
{
    m_bytes[2] = 0x01;
    m_bytes[3] = 0xBA;
    Scr(0);
    MuxRate(25200);
    m_bytes[13] = 0xF8; // reserved bits set, no stuffing
}

PackBuilder &PackBuilder::Scr(int64_t llScr)
{
    uint64_t n = uint64_t(llScr) & ((uint64_t(1) << 33) - 1);
    // 0x44 holds the leading '01' and the first marker; 90000 gives 44 00 16 FC 84 01.
    m_bytes[4] = uint8_t(0x44 | (n >> 30 & 7) << 3 | (n >> 28 & 3));
    m_bytes[5] = uint8_t(n >> 20);
    m_bytes[6] = uint8_t(0x04 | (n >> 15 & 0x1F) << 3 | (n >> 13 & 3));
    m_bytes[7] = uint8_t(n >> 5);
    m_bytes[8] = uint8_t(0x04 | (n & 0x1F) << 3);
    m_bytes[9] = 0x01;
    return *this;
}

PackBuilder &PackBuilder::MuxRate(int32_t nRate)
{
    // 22 bits, then two marker bits: 25200 gives 01 89 C3.
    m_bytes[10] = uint8_t(nRate >> 14);
    m_bytes[11] = uint8_t(nRate >> 6);
    m_bytes[12] = uint8_t((nRate & 0x3F) << 2 | 3);
    return *this;
}

PackBuilder &PackBuilder::Stuffing(int nCount, uint8_t nFill)
{
    // A size beyond header and stuffing means a packet was already appended.
    if (m_bytes.size() != size_t(14 + (m_bytes[13] & 7)) || nCount < 0 || nCount > 7)
        throw std::logic_error("stuffing goes right after the header, 0 to 7 bytes");
    m_bytes.resize(14);
    m_bytes[13] = uint8_t(0xF8 | nCount);
    m_bytes.insert(m_bytes.end(), size_t(nCount), nFill);
    return *this;
}

PackBuilder &PackBuilder::SystemHeader(int32_t nRateBound, uint16_t nHeaderLength, uint8_t nFill)
{
    uint8_t *p = AppendPacket(0xBB, nHeaderLength, nFill);
    if (nHeaderLength >= 3) {
        p[6] = uint8_t(0x80 | (nRateBound >> 15 & 0x7F));
        p[7] = uint8_t(nRateBound >> 7);
        p[8] = uint8_t((nRateBound & 0x7F) << 1 | 1);
    }
    return *this;
}

PackBuilder &PackBuilder::Pes(uint8_t nStreamId, int64_t llPts, int64_t llDts, uint8_t nHeaderDataLen,
                              uint16_t nPayload)
{
    // A DTS without a PTS is dropped, as the flags value '01' is forbidden.
    const bool bPts = llPts >= 0, bDts = bPts && llDts >= 0;
    // The 3 counts the two flag bytes and the header length byte: 5 header bytes and 1000 of
    // payload give 1008.
    const uint32_t nLength = 3u + nHeaderDataLen + nPayload;
    if (nLength > 0xFFFF)
        throw std::logic_error("PES packet too long");
    uint8_t *p = AppendPacket(nStreamId, uint16_t(nLength), 0xFF);
    p[6] = 0x81;
    p[7] = uint8_t(bDts ? 0xC0 : bPts ? 0x80 : 0x00);
    p[8] = nHeaderDataLen;
    if (bPts && nHeaderDataLen >= 5)
        EncodeTimeStamp(p + 9, bDts ? 3 : 2, llPts);
    if (bDts && nHeaderDataLen >= 10)
        EncodeTimeStamp(p + 14, 1, llDts);
    for (uint32_t i = 0; i < nPayload; ++i)
        p[9 + nHeaderDataLen + i] = uint8_t(0x10 + i % 0x70); // payload without start codes
    return *this;
}

uint8_t *PackBuilder::AppendPacket(uint8_t nStreamId, uint16_t nLength, uint8_t nFill)
{
    size_t at = m_bytes.size();
    m_bytes.resize(at + 6 + nLength, nFill);
    // Valid only until the next append, which may move the vector's storage.
    uint8_t *p = &m_bytes[at];
    p[0] = 0;
    p[1] = 0;
    p[2] = 1;
    p[3] = nStreamId;
    p[4] = uint8_t(nLength >> 8);
    p[5] = uint8_t(nLength);
    return p;
}

PackBuilder &PackBuilder::Packet(uint8_t nStreamId, uint16_t nLength, uint8_t nFill)
{
    AppendPacket(nStreamId, nLength, nFill);
    return *this;
}

Bytes PackBuilder::Build() const
{
    if (m_bytes.size() > 2048)
        throw std::logic_error("pack longer than 2048 bytes");
    size_t nLeft = 2048 - m_bytes.size();
    if (nLeft == 0)
        return m_bytes;
    if (nLeft < 6)
        throw std::logic_error("fewer than six bytes left for the padding packet");
    PackBuilder copy(*this);
    // The length leaves out the six-byte head: 1028 bytes used leave 1020, so it is 1014.
    copy.Packet(0xBE, uint16_t(nLeft - 6), 0xFF);
    return copy.m_bytes;
}

Bytes PackBuilder::BuildRaw(uint8_t nFill) const
{
    Bytes b = m_bytes;
    // Also cuts a longer pack down to 2048 bytes, where Build throws.
    b.resize(2048, nFill);
    return b;
}

} // namespace test
} // namespace pellicor
