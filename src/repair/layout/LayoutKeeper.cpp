// SPDX-License-Identifier: Zlib
#include "LayoutKeeper.h"

#include <cstring>
#include <new>

#include "../Restamp.h"
#include "../salvage/PacketHead.h"
#include "NavPack.h"

namespace pellicor {

// An MPEG-2 pack header at SCR 0 and the highest DVD-Video rate: the model
// of padding when no pack was placed to copy one from.
static const uint8_t kDefaultHeader[PACK_HEADER_SIZE] = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04,
                                                         0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8};

LayoutKeeper::LayoutKeeper() : m_pHeld(nullptr)
{
    Reset(PellicorExtObserver(), 0);
    ResetStats();
}

LayoutKeeper::~LayoutKeeper()
{
    delete[] m_pHeld;
}

void LayoutKeeper::Start(const PellicorExtObserver &observer, int64_t llSectors)
{
    Reset(observer, llSectors);
    if (!m_pHeld)
        m_pHeld = new (std::nothrow) uint8_t[size_t(HOLD_PACKS) * PACK_SIZE];
}

void LayoutKeeper::Reset(const PellicorExtObserver &observer, int64_t llSectors)
{
    m_observer = observer;
    m_llSectors = llSectors;
    m_llDrift = 0;
    m_llLast = -1;
    m_llLastEnd = 0;
    m_llSeenEnd = 0;
    m_llLastScr = 0;
    m_nLastRate = 0;
    m_bSlipped = false;
    m_bDisagreed = false;
    m_llDisagreement = 0;
    std::memcpy(m_aHeader, kDefaultHeader, sizeof m_aHeader);
    m_nHeld = 0;
}

void LayoutKeeper::ResetStats()
{
    m_llStatSectors.store(0);
    m_llStatPadding.store(0);
    m_llStatDropped.store(0);
    m_llStatRealigned.store(0);
}

PellicorExtLayoutStats LayoutKeeper::GetStats() const
{
    PellicorExtLayoutStats stats;
    stats.llSectors = m_llStatSectors.load();
    stats.llPaddingPacks = m_llStatPadding.load();
    stats.llPacksDropped = m_llStatDropped.load();
    stats.llRealigned = m_llStatRealigned.load();
    return stats;
}

int64_t LayoutKeeper::Estimate(int64_t llFrom) const
{
    // Rounded to the nearest sector, halves up; floored below zero too.
    const int64_t x = llFrom - m_llDrift + PACK_SIZE / 2;
    return x >= 0 ? x / PACK_SIZE : -((-x + PACK_SIZE - 1) / PACK_SIZE);
}

bool LayoutKeeper::Place(const uint8_t *p, int64_t llFrom, LayoutSink &sink)
{
    // Only a gap can slip the grid: packs that follow each other in the
    // source follow each other on the target.
    if (llFrom != m_llSeenEnd && (llFrom - m_llDrift) % PACK_SIZE != 0)
        m_bSlipped = true;
    m_llSeenEnd = llFrom + PACK_SIZE;
    int64_t llSector;
    if (IsNavPack(p) && TrustNav(p, llFrom, &llSector)) {
        m_bSlipped = false;
        return Release(llSector, sink) && PlaceAt(p, llFrom, llSector, sink);
    }
    if (m_bSlipped && m_pHeld)
        return Hold(p, llFrom, sink);
    return PlaceAt(p, llFrom, Estimate(llFrom), sink);
}

bool LayoutKeeper::TrustNav(const uint8_t *p, int64_t llFrom, int64_t *pllSector)
{
    const int64_t llSector = ReadNavSector(p);
    const int64_t llOff = llSector - Estimate(llFrom);
    if (llOff == 0) {
        // Agreed: what is left of a slip smaller than half a sector goes.
        m_llDrift = llFrom - llSector * PACK_SIZE;
        m_bDisagreed = false;
        *pllSector = llSector;
        return true;
    }
    if (llOff < -NAV_REACH || llOff > NAV_REACH) {
        m_bDisagreed = false;
        return false;
    }
    // After a slip the sector number is what is waited for. Without one,
    // the byte offsets are exact and a sector number that disagrees is
    // itself damaged, unless the next navigation pack says the same: then
    // the grid was wrong (whole sectors lost, or a number believed after a
    // slip was damaged).
    const bool bAfterSlip = m_bSlipped && llSector > m_llLast;
    const bool bConfirmed = m_bDisagreed && llOff == m_llDisagreement;
    if (!bAfterSlip && !bConfirmed) {
        m_bDisagreed = true;
        m_llDisagreement = llOff;
        return false;
    }
    m_llDrift = llFrom - llSector * PACK_SIZE;
    m_bDisagreed = false;
    m_llStatRealigned.fetch_add(1, std::memory_order_relaxed);
    Tell(llFrom, llSector, llOff, PELLICOR_EXT_PLACED_REALIGNED);
    *pllSector = llSector;
    return true;
}

bool LayoutKeeper::Hold(const uint8_t *p, int64_t llFrom, LayoutSink &sink)
{
    if (m_nHeld == HOLD_PACKS && !Release(INT64_MAX, sink))
        return false;
    std::memcpy(m_pHeld + size_t(m_nHeld) * PACK_SIZE, p, PACK_SIZE);
    m_allHeldFrom[m_nHeld++] = llFrom;
    return true;
}

bool LayoutKeeper::Release(int64_t llLimit, LayoutSink &sink)
{
    const int32_t n = m_nHeld;
    m_nHeld = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int64_t llSector = Estimate(m_allHeldFrom[i]);
        // Before the navigation pack that placed them, or nowhere.
        if (!PlaceAt(m_pHeld + size_t(i) * PACK_SIZE, m_allHeldFrom[i], llSector < llLimit ? llSector : m_llLast, sink))
            return false;
    }
    return true;
}

bool LayoutKeeper::PlaceAt(const uint8_t *p, int64_t llFrom, int64_t llSector, LayoutSink &sink)
{
    if (llSector <= m_llLast) {
        m_llStatDropped.fetch_add(1, std::memory_order_relaxed);
        Tell(llFrom, llSector, 1, PELLICOR_EXT_PLACED_DROPPED);
        sink.DropPack(llFrom);
        return true;
    }
    if (llSector > m_llLast + 1 &&
        !Pad(llSector - m_llLast - 1, m_llLast >= 0 ? m_llLastEnd : 0, ReadScr(p), ReadMuxRate(p), p, sink))
        return false;
    if (!sink.PutPack(p, llFrom))
        return false;
    m_llLast = llSector;
    m_llLastEnd = llFrom + PACK_SIZE;
    m_llLastScr = ReadScr(p);
    m_nLastRate = ReadMuxRate(p);
    std::memcpy(m_aHeader, p, PACK_HEADER_SIZE);
    m_llStatSectors.fetch_add(1, std::memory_order_relaxed);
    return true;
}

bool LayoutKeeper::Finish(LayoutSink &sink)
{
    if (!Release(INT64_MAX, sink))
        return false;
    if (m_llLast + 1 >= m_llSectors)
        return true;
    return Pad(m_llSectors - m_llLast - 1, m_llLastEnd, -1, 0, nullptr, sink);
}

bool LayoutKeeper::Pad(int64_t nCount, int64_t llSourceOffset, int64_t llNextScr, int32_t nNextRate,
                       const uint8_t *pNextHeader, LayoutSink &sink)
{
    const bool bHasPrev = m_llLast >= 0;
    uint8_t *const q = m_aPad;
    std::memcpy(q, bHasPrev || !pNextHeader ? m_aHeader : pNextHeader, PACK_HEADER_SIZE);
    // The model's '01', marker bits and reserved bits, a zero SCR
    // extension and no stuffing.
    q[4] = uint8_t((q[4] & 0x3B) | 0x44);
    q[6] |= 0x04;
    q[8] = uint8_t((q[8] & 0xF8) | 0x04);
    q[9] = 0x01;
    q[12] |= 0x03;
    q[13] = 0xF8;
    int32_t nRate = bHasPrev ? m_nLastRate : nNextRate;
    if (!IsDvdMuxRate(nRate))
        nRate = IsDvdMuxRate(nNextRate) ? nNextRate : DEFAULT_MUX_RATE;
    WriteMuxRate(q, nRate);
    WritePaddingPacket(q + PACK_HEADER_SIZE, PACK_SIZE - PACK_HEADER_SIZE);

    const int64_t llStep = PackDuration(nRate);
    // Between two packs whose clock goes on, the padding shares out the
    // time between them; a clock that jumps back after it is the source's
    // own jump, and the padding runs on at the mux rate up to it.
    const int64_t llSpan = bHasPrev && llNextScr >= 0 ? ClockDistance(m_llLastScr, llNextScr) : -1;
    const int64_t llFirstSector = m_llLast + 1;
    Tell(llSourceOffset, llFirstSector, nCount, PELLICOR_EXT_PLACED_PADDING);
    for (int64_t k = 1; k <= nCount; ++k) {
        int64_t llScr;
        if (!bHasPrev && llNextScr >= 0) {
            llScr = llNextScr - (nCount + 1 - k) * llStep;
            if (llScr < 0)
                llScr = 0;
        } else if (llSpan >= 0) {
            llScr = m_llLastScr + llSpan * k / (nCount + 1);
        } else {
            llScr = m_llLastScr + k * llStep;
        }
        WriteScr(q, llScr);
        if (!sink.PutPack(q, llSourceOffset))
            return false;
        ++m_llLast;
        m_llStatSectors.fetch_add(1, std::memory_order_relaxed);
        m_llStatPadding.fetch_add(1, std::memory_order_relaxed);
    }
    return true;
}

void LayoutKeeper::Tell(int64_t llSourceOffset, int64_t llSector, int64_t nCount, int32_t nKind) const
{
    if (m_observer.pfnPlaced)
        m_observer.pfnPlaced(m_observer.pContext, llSourceOffset, llSector, int32_t(nCount), nKind);
}

} // namespace pellicor
