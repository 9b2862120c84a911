/* SPDX-License-Identifier: Zlib */
// Builds 2048-byte program stream packs field by field, for tests and
// benchmarks that need a chosen SCR, mux rate, stuffing, system header, PES
// packets with or without PTS and DTS, padding or private stream 2.
#ifndef PELLICOR_TESTS_DATA_PACKBUILDER_H
#define PELLICOR_TESTS_DATA_PACKBUILDER_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pellicor {
namespace test {

typedef std::vector<uint8_t> Bytes;

// A five-byte PTS or DTS field with its four-bit prefix (2 PTS only, 3 PTS
// of a pair, 1 DTS) and every marker bit set.
void EncodeTimeStamp(uint8_t *p, uint8_t nPrefix, int64_t llValue);

class PackBuilder {
public:
    PackBuilder();

    // Header fields; every marker bit is 1 and the SCR extension 0.
    PackBuilder &Scr(int64_t llScr);
    PackBuilder &MuxRate(int32_t nRate);
    // pack_stuffing_length 0 to 7, stuffing bytes of the given value.
    PackBuilder &Stuffing(int nCount, uint8_t nFill = 0xFF);

    // A system header with the given rate_bound and header_length, the
    // bytes after rate_bound set to nFill.
    PackBuilder &SystemHeader(int32_t nRateBound, uint16_t nHeaderLength, uint8_t nFill = 0xFF);
    // A PES packet with PTS_DTS_flags '10' (pts only) or '11' (both) or
    // '00' (neither, pts < 0), the given PES_header_data_length (at least
    // what the stamps need) and nPayload payload bytes.
    PackBuilder &Pes(uint8_t nStreamId, int64_t llPts, int64_t llDts, uint8_t nHeaderDataLen, uint16_t nPayload);
    // Raw packet: 00 00 01 id, PES_packet_length, then len bytes of fill.
    PackBuilder &Packet(uint8_t nStreamId, uint16_t nLength, uint8_t nFill = 0x00);

    size_t Size() const { return m_bytes.size(); }
    // Fills the rest of the pack with one padding packet (at least six bytes
    // must be left, or none) and returns the 2048 bytes.
    Bytes Build() const;
    // The bytes as they are, padded with nFill to 2048 without a packet:
    // for packs that are meant to be invalid.
    Bytes BuildRaw(uint8_t nFill = 0x00) const;

private:
    // Appends a packet head and nLength bytes of nFill; returns the head.
    uint8_t *AppendPacket(uint8_t nStreamId, uint16_t nLength, uint8_t nFill);

    Bytes m_bytes;
};

} // namespace test
} // namespace pellicor

#endif
