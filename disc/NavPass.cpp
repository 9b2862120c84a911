// SPDX-License-Identifier: Zlib
#include "NavPass.h"

#include <algorithm>
#include <cstring>

#include "NavPack.h"
#include "StreamScan.h"

namespace pellicor {
namespace disc {

using namespace nav;

namespace {

// More differing frame bytes than this and the pack is not taken for a
// damaged NAV pack: flipped bits touch a few bytes, other packs most.
const int kMaxFrameDamage = 6;
const int64_t kUnknown = -1;

enum State { STATE_NAV, STATE_FRAME_DAMAGED, STATE_ABSENT };

// One VOBU as the pass sees it: what the IFO says, what its NAV pack says,
// and the times the pass settles on.
struct Vobu {
    int64_t llStart = 0;
    int64_t llEnd = 0; // its last sector
    const NavCell *pCell = nullptr;
    bool bCellStart = false, bCellEnd = false;
    State eState = STATE_ABSENT;
    int64_t llStartPtm = kUnknown, llEndPtm = kUnknown;
    int64_t llEltm = kUnknown; // from the cell's start, 90 kHz
    uint8_t nRate = 0;         // the frame rate flags of its elapsed times
    bool bTimesWrong = false;
};

bool SameRun(const Vobu &a, const Vobu &b)
{
    return a.pCell && b.pCell && a.pCell->nVob == b.pCell->nVob && a.llEnd + 1 == b.llStart;
}

// The VOBUs of the map that lie in the stream and in a cell, with their
// ends; the number left out goes to llOutside.
std::vector<Vobu> ListVobus(const NavLayout &layout, int64_t llSectors, int64_t &llOutside)
{
    std::vector<Vobu> v;
    const std::vector<int64_t> &vStarts = layout.vVobuStarts;
    for (size_t i = 0; i < vStarts.size(); ++i) {
        Vobu u;
        u.llStart = vStarts[i];
        u.pCell = layout.CellAt(u.llStart);
        if (!u.pCell || u.llStart >= llSectors) {
            ++llOutside;
            continue;
        }
        int64_t llNext = i + 1 < vStarts.size() ? vStarts[i + 1] : llSectors;
        llNext = std::min(llNext, u.pCell->llLastSector + 1);
        u.llEnd = std::min(llNext, llSectors) - 1;
        u.bCellStart = u.llStart == u.pCell->llFirstSector;
        v.push_back(u);
    }
    for (size_t i = 0; i < v.size(); ++i)
        v[i].bCellEnd = i + 1 == v.size() || v[i + 1].pCell != v[i].pCell;
    return v;
}

// The start and end times of VOBUs without a NAV pack, from the VOBUs
// around them; and the times of NAV packs that contradict both neighbours.
void SettleTimes(std::vector<Vobu> &v)
{
    const size_t n = v.size();
    for (size_t i = 1; i + 1 < n; ++i) {
        Vobu &u = v[i];
        const Vobu &a = v[i - 1], &b = v[i + 1];
        if (u.eState == STATE_ABSENT || a.eState == STATE_ABSENT || b.eState == STATE_ABSENT || !SameRun(a, u) ||
            !SameRun(u, b))
            continue;
        if (u.llStartPtm != a.llEndPtm && u.llEndPtm == b.llStartPtm) {
            u.llStartPtm = a.llEndPtm;
            u.bTimesWrong = true;
        } else if (u.llEndPtm != b.llStartPtm && u.llStartPtm == a.llEndPtm) {
            u.llEndPtm = b.llStartPtm;
            u.bTimesWrong = true;
        }
    }
    // A VOBU lasts as long as the nearest one whose NAV pack tells.
    int64_t llLast = 0;
    std::vector<int64_t> vLength(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (v[i].eState != STATE_ABSENT && v[i].llEndPtm > v[i].llStartPtm)
            llLast = v[i].llEndPtm - v[i].llStartPtm;
        vLength[i] = llLast;
    }
    for (size_t i = n; i-- > 0;) {
        if (v[i].eState != STATE_ABSENT && v[i].llEndPtm > v[i].llStartPtm)
            llLast = v[i].llEndPtm - v[i].llStartPtm;
        if (vLength[i] == 0)
            vLength[i] = llLast;
    }
    size_t nCellFirst = 0;
    for (size_t i = 0; i < n; ++i) {
        Vobu &u = v[i];
        if (u.bCellStart || (i > 0 && v[i - 1].pCell != u.pCell))
            nCellFirst = i;
        if (u.eState != STATE_ABSENT)
            continue;
        if (i > 0 && SameRun(v[i - 1], u) && v[i - 1].llEndPtm != kUnknown)
            u.llStartPtm = v[i - 1].llEndPtm;
        if (i + 1 < n && SameRun(u, v[i + 1]) && v[i + 1].eState != STATE_ABSENT)
            u.llEndPtm = v[i + 1].llStartPtm;
        // The cell's last VOBU ends when the cell has played its time.
        if (u.bCellEnd && u.llEndPtm == kUnknown && u.pCell->llPlayTicks > 0 && v[nCellFirst].llStartPtm != kUnknown &&
            v[nCellFirst].llStartPtm + u.pCell->llPlayTicks > u.llStartPtm)
            u.llEndPtm = v[nCellFirst].llStartPtm + u.pCell->llPlayTicks;
        if (u.llStartPtm != kUnknown && u.llEndPtm == kUnknown)
            u.llEndPtm = u.llStartPtm + vLength[i];
    }
    for (size_t i = n; i-- > 0;) {
        Vobu &u = v[i];
        if (u.eState != STATE_ABSENT)
            continue;
        if (u.llEndPtm == kUnknown && i + 1 < n && SameRun(u, v[i + 1]))
            u.llEndPtm = v[i + 1].llStartPtm;
        if (u.llStartPtm == kUnknown && u.llEndPtm != kUnknown)
            u.llStartPtm = u.llEndPtm - vLength[i];
    }
    // Elapsed times run on from the cell's start in the disc's own steps,
    // at the frame rate its NAV packs give.
    uint8_t nRate = 0;
    for (size_t i = n; i-- > 0;)
        if (v[i].eState != STATE_ABSENT)
            nRate = v[i].nRate;
    for (size_t i = 0; i < n; ++i) {
        Vobu &u = v[i];
        if (u.eState != STATE_ABSENT) {
            nRate = u.nRate;
            continue;
        }
        u.nRate = nRate;
        if (u.bCellStart || i == 0 || v[i - 1].pCell != u.pCell)
            u.llEltm = 0;
        else if (v[i - 1].llEltm != kUnknown && u.llStartPtm != kUnknown && v[i - 1].llStartPtm != kUnknown)
            u.llEltm = v[i - 1].llEltm + (u.llStartPtm - v[i - 1].llStartPtm);
    }
}

// The VOBU of the cell [nFirst, nEnd) whose time span holds llPtm; -1 when
// the time lies outside the cell.
long VobuAtTime(const std::vector<Vobu> &v, size_t nFirst, size_t nEnd, int64_t llPtm)
{
    if (nFirst >= nEnd || llPtm < v[nFirst].llStartPtm || llPtm >= v[nEnd - 1].llEndPtm)
        return -1;
    // The last VOBU that starts at or before the time.
    const auto it = std::upper_bound(v.begin() + long(nFirst), v.begin() + long(nEnd), llPtm,
                                     [](int64_t ll, const Vobu &u) { return ll < u.llStartPtm; });
    return long(it - v.begin()) - 1;
}

uint32_t Pointer(int64_t llFrom, int64_t llTo, bool bEnd)
{
    return bEnd ? SRI_END_OF_CELL : SRI_VIDEO | uint32_t((llFrom > llTo ? llFrom - llTo : llTo - llFrom) & SRI_OFFSET);
}

class Pass {
public:
    Pass(SectorStore &store, bool bWrite, NavPassReport &report) : m_store(store), m_bWrite(bWrite), m_report(report) {}

    bool Run(const NavLayout &layout)
    {
        m_v = ListVobus(layout, m_store.Sectors(), m_report.llOutside);
        m_report.llVobus = int64_t(m_v.size());
        for (Vobu &u : m_v)
            if (!Look(u))
                return false;
        SettleTimes(m_v);
        for (size_t nFirst = 0, nEnd = 0; nFirst < m_v.size(); nFirst = nEnd) {
            while (nEnd < m_v.size() && m_v[nEnd].pCell == m_v[nFirst].pCell)
                ++nEnd;
            m_nTemplate = -1;
            for (size_t i = nFirst; i < nEnd; ++i)
                if (!Visit(i, nFirst, nEnd))
                    return false;
        }
        return true;
    }

private:
    bool ReadSector(int64_t ll, uint8_t *p)
    {
        if (m_store.Read(ll, p))
            return true;
        m_report.bIoFailed = true;
        return false;
    }

    // What the VOBU's first sector holds.
    bool Look(Vobu &u)
    {
        uint8_t ab[SECTOR];
        if (!ReadSector(u.llStart, ab))
            return false;
        const int nDamage = NavFrameDamage(ab);
        u.eState = nDamage == 0 ? STATE_NAV : nDamage <= kMaxFrameDamage ? STATE_FRAME_DAMAGED : STATE_ABSENT;
        if (u.eState == STATE_ABSENT)
            return true;
        u.llStartPtm = Get32(ab, PCI + PCI_VOBU_S_PTM);
        u.llEndPtm = Get32(ab, PCI + PCI_VOBU_E_PTM);
        u.llEltm = EltmTicks(ab + DSI + DSI_C_ELTM);
        u.nRate = ab[DSI + DSI_C_ELTM + 3] & 0xc0;
        return true;
    }

    bool Visit(size_t i, size_t nFirst, size_t nEnd)
    {
        Vobu &u = m_v[i];
        uint8_t ab[SECTOR];
        if (!ReadSector(u.llStart, ab))
            return false;
        uint32_t nFaults = 0;
        if (u.eState == STATE_ABSENT) {
            nFaults = NAV_FAULT_ABSENT;
            if (!Make(i, nFirst, nEnd, ab))
                return false;
        } else {
            if (u.eState == STATE_FRAME_DAMAGED) {
                WriteNavFrame(ab);
                nFaults |= NAV_FAULT_FRAME;
            }
            nFaults |= MendFields(i, ab);
        }
        if (nFaults == 0) {
            ++m_report.llIntact;
        } else {
            m_report.vFixes.push_back(
                NavFix{u.llStart, nFaults, u.bCellStart, u.pCell->nVob, u.pCell->nCell, u.llEltm});
            if (m_bWrite && !m_store.Write(u.llStart, ab)) {
                m_report.bIoFailed = true;
                return false;
            }
        }
        std::memcpy(m_abTemplate, ab, SECTOR);
        m_nTemplate = long(i);
        return true;
    }

    // Sets the fields a NAV pack's place decides; the faults it found.
    uint32_t MendFields(size_t i, uint8_t *ab)
    {
        const Vobu &u = m_v[i];
        uint32_t nFaults = 0;
        const uint32_t nSector = uint32_t(u.llStart);
        if (Get32(ab, DSI + DSI_LBN) != nSector || Get32(ab, PCI + PCI_LBN) != nSector) {
            Put32(ab, DSI + DSI_LBN, nSector);
            Put32(ab, PCI + PCI_LBN, nSector);
            nFaults |= NAV_FAULT_SECTOR;
        }
        const uint32_t nEa = uint32_t(u.llEnd - u.llStart);
        if (Get32(ab, DSI + DSI_VOBU_EA) != nEa) {
            Put32(ab, DSI + DSI_VOBU_EA, nEa);
            nFaults |= NAV_FAULT_END;
        }
        nFaults |=
            MendPointer(ab, DSI + DSI_SRI_NEXT_VOBU, u.llStart, u.bCellEnd ? -1 : m_v[i + 1].llStart, NAV_FAULT_NEXT);
        nFaults |=
            MendPointer(ab, DSI + DSI_SRI_PREV_VOBU, u.llStart, u.bCellStart ? -1 : m_v[i - 1].llStart, NAV_FAULT_PREV);
        if (Get16(ab, DSI + DSI_VOB_IDN) != u.pCell->nVob || ab[DSI + DSI_C_IDN] != u.pCell->nCell) {
            Put16(ab, DSI + DSI_VOB_IDN, uint16_t(u.pCell->nVob));
            ab[DSI + DSI_C_IDN] = uint8_t(u.pCell->nCell);
            nFaults |= NAV_FAULT_IDS;
        }
        if (u.bTimesWrong) {
            Put32(ab, PCI + PCI_VOBU_S_PTM, uint32_t(u.llStartPtm));
            Put32(ab, PCI + PCI_VOBU_E_PTM, uint32_t(u.llEndPtm));
            nFaults |= NAV_FAULT_TIMES;
        }
        if (ab[PCI + PCI_ZERO] != 0 || ab[PCI + PCI_ZERO + 1] != 0 || ab[DSI + DSI_ZERO] != 0) {
            ab[PCI + PCI_ZERO] = ab[PCI + PCI_ZERO + 1] = ab[DSI + DSI_ZERO] = 0;
            nFaults |= NAV_FAULT_RULES;
        }
        if (!HighlightHolds(ab)) {
            const bool bPrev =
                m_nTemplate >= 0 && m_v[size_t(m_nTemplate)].pCell == u.pCell && HighlightHolds(m_abTemplate);
            if (bPrev)
                std::memcpy(ab + PCI + PCI_HLI, m_abTemplate + PCI + PCI_HLI, sizeof(hli_t));
            else
                std::memset(ab + PCI + PCI_HLI, 0, sizeof(hli_t));
            nFaults |= NAV_FAULT_RULES;
        }
        return nFaults;
    }

    // Whether the disc library takes the highlight of the NAV pack ab as
    // it reads it: reserved bits clear, a highlight shown only with buttons
    // in groups, buttons and groups together or neither, at most 36
    // buttons.
    static bool HighlightHolds(const uint8_t *ab)
    {
        const uint8_t *h = ab + PCI + PCI_HLI;
        if (h[0] != 0 || (h[1] & 0xfc) != 0 || (h[14] & 0xc8) != 0 || (h[15] & 0x88) != 0)
            return false;
        const bool bShown = (h[1] & 0x03) != 0;
        const bool bGroups = (h[14] & 0x30) != 0;
        const int nButtons = h[17];
        if (nButtons > 36)
            return false;
        return bShown ? nButtons != 0 && bGroups : (nButtons != 0) == bGroups;
    }

    // A next or previous VOBU pointer: the offset to llTo (-1: the cell
    // ends there). The video flag is the pack's own unless the pointer is
    // rewritten whole.
    static uint32_t MendPointer(uint8_t *ab, size_t nAt, int64_t llFrom, int64_t llTo, uint32_t nFault)
    {
        const uint32_t n = Get32(ab, nAt);
        if (llTo < 0) {
            if (n == SRI_END_OF_CELL)
                return 0;
            Put32(ab, nAt, SRI_END_OF_CELL);
            return nFault;
        }
        const uint32_t nOffset = uint32_t((llFrom > llTo ? llFrom - llTo : llTo - llFrom) & SRI_OFFSET);
        if ((n & SRI_OFFSET) == nOffset && (n & 0x40000000u) == 0)
            return 0;
        Put32(ab, nAt, (n & SRI_VIDEO) | nOffset);
        return nFault;
    }

    // A NAV pack for VOBU i, made from its neighbours, into ab.
    bool Make(size_t i, size_t nFirst, size_t nEnd, uint8_t *ab)
    {
        const Vobu &u = m_v[i];
        // The PCI and seamless tables of the previous NAV pack of the cell,
        // else the next one's, else the nearest of the stream's.
        long nFrom = m_nTemplate;
        uint8_t abTemplate[SECTOR];
        if (nFrom >= 0) {
            std::memcpy(abTemplate, m_abTemplate, SECTOR);
        } else {
            nFrom = NearestNav(i, nEnd);
            if (nFrom >= 0 && !ReadSector(m_v[size_t(nFrom)].llStart, abTemplate))
                return false;
        }
        const bool bSameCell = nFrom >= 0 && m_v[size_t(nFrom)].pCell == u.pCell;
        std::memset(ab, 0, SECTOR);
        if (nFrom >= 0) {
            std::memcpy(ab, abTemplate, DSI_PES);
            if (!bSameCell)
                std::memset(ab + PCI + PCI_HLI, 0, sizeof(hli_t));
        } else {
            // No NAV pack left in the stream to copy: a system header as
            // a DVD's, no highlight.
            static const uint8_t kSystem[24] = {0x00, 0x00, 0x01, 0xbb, 0x00, 0x12, 0x80, 0xc4, 0xe1, 0x04, 0xe1, 0x7f,
                                                0xb9, 0xe0, 0xe8, 0xb8, 0xc0, 0x20, 0xbd, 0xe0, 0x3a, 0xbf, 0xe0, 0x02};
            std::memcpy(ab + SYSTEM_HEADER, kSystem, sizeof kSystem);
            ab[PACK_MUX_RATE] = 0x01;
            ab[PACK_MUX_RATE + 1] = 0x89;
            ab[PACK_MUX_RATE + 2] = 0xc3;
            ab[13] = 0xf8;
        }
        WriteNavFrame(ab);
        std::memset(ab + DSI, 0, DSI_LEN);
        if (nFrom >= 0)
            std::memcpy(ab + DSI + DSI_SML_PBI, abTemplate + DSI + DSI_SML_PBI, DSI_SRI - DSI_SML_PBI);

        int64_t llScr = 0;
        if (!ScrBetweenNeighbours(u.llStart, llScr))
            return false;
        SetPackScr(ab, llScr);
        const uint32_t nSector = uint32_t(u.llStart);
        Put32(ab, PCI + PCI_LBN, nSector);
        Put32(ab, PCI + PCI_VOBU_S_PTM, uint32_t(std::max<int64_t>(u.llStartPtm, 0)));
        Put32(ab, PCI + PCI_VOBU_E_PTM, uint32_t(std::max<int64_t>(u.llEndPtm, 0)));
        Put32(ab, PCI + PCI_VOBU_SE_E_PTM, 0); // no sequence end is known to lie in it
        PutEltm(ab + PCI + PCI_E_ELTM, std::max<int64_t>(u.llEltm, 0), u.nRate);

        Put32(ab, DSI + DSI_SCR, uint32_t(llScr));
        Put32(ab, DSI + DSI_LBN, nSector);
        const uint32_t nEa = uint32_t(u.llEnd - u.llStart);
        Put32(ab, DSI + DSI_VOBU_EA, nEa);
        uint32_t anRefs[3];
        if (!ReferenceEnds(m_store, u.llStart, u.llEnd, anRefs))
            return false;
        Put32(ab, DSI + DSI_1STREF_EA, anRefs[0]);
        Put32(ab, DSI + DSI_2NDREF_EA, anRefs[1]);
        Put32(ab, DSI + DSI_3RDREF_EA, anRefs[2]);
        Put16(ab, DSI + DSI_VOB_IDN, uint16_t(u.pCell->nVob));
        ab[DSI + DSI_C_IDN] = uint8_t(u.pCell->nCell);
        std::memcpy(ab + DSI + DSI_C_ELTM, ab + PCI + PCI_E_ELTM, 4);

        WriteSearchPointers(i, nFirst, nEnd, ab);
        return (nFrom < 0 || WriteAudioSync(u, abTemplate, ab)) && WriteSubpictureSync(i, nEnd, ab);
    }

    // The VOBU nearest to i whose NAV pack is there, preferring its cell.
    long NearestNav(size_t i, size_t nEnd) const
    {
        for (size_t k = i + 1; k < nEnd; ++k)
            if (m_v[k].eState != STATE_ABSENT)
                return long(k);
        for (size_t d = 1; d < m_v.size(); ++d) {
            if (i >= d && m_v[i - d].eState != STATE_ABSENT)
                return long(i - d);
            if (i + d < m_v.size() && m_v[i + d].eState != STATE_ABSENT)
                return long(i + d);
        }
        return -1;
    }

    // A clock between the packs before and after the sector, so that the
    // SCR runs on through the made pack.
    bool ScrBetweenNeighbours(int64_t llSector, int64_t &llScr)
    {
        uint8_t ab[SECTOR];
        int64_t llBefore = -1, llAfter = -1;
        if (llSector > 0) {
            if (!ReadSector(llSector - 1, ab))
                return false;
            llBefore = PackScr(ab);
        }
        if (llSector + 1 < m_store.Sectors()) {
            if (!ReadSector(llSector + 1, ab))
                return false;
            llAfter = PackScr(ab);
        }
        if (llBefore >= 0 && llAfter > llBefore)
            llScr = llBefore + (llAfter - llBefore) / 2;
        else if (llBefore >= 0)
            llScr = llBefore + 1;
        else if (llAfter > 0)
            llScr = llAfter - 1;
        else
            llScr = 0;
        return true;
    }

    // Forward and backward search pointers: for each step, the VOBU of the
    // cell that plays that long after (before) this one starts.
    void WriteSearchPointers(size_t i, size_t nFirst, size_t nEnd, uint8_t *ab) const
    {
        const Vobu &u = m_v[i];
        for (int k = 0; k < SRI_STEPS; ++k) {
            const int64_t llStep = int64_t(SRI_HALF_SECONDS[k]) * 45000;
            const long nAhead = VobuAtTime(m_v, nFirst, nEnd, u.llStartPtm + llStep);
            Put32(ab, DSI + DSI_SRI_FWDA + 4 * size_t(k),
                  Pointer(u.llStart, nAhead < 0 ? 0 : m_v[size_t(nAhead)].llStart, nAhead < 0));
            const int64_t llBack = SRI_HALF_SECONDS[SRI_STEPS - 1 - k] * int64_t(45000);
            const long nBehind = VobuAtTime(m_v, nFirst, nEnd, u.llStartPtm - llBack);
            Put32(ab, DSI + DSI_SRI_BWDA + 4 * size_t(k),
                  Pointer(u.llStart, nBehind < 0 ? 0 : m_v[size_t(nBehind)].llStart, nBehind < 0));
        }
        const uint32_t nNext = Pointer(u.llStart, u.bCellEnd ? 0 : m_v[i + 1].llStart, u.bCellEnd);
        const uint32_t nPrev = Pointer(u.llStart, u.bCellStart ? 0 : m_v[i - 1].llStart, u.bCellStart);
        Put32(ab, DSI + DSI_SRI_NEXT_VOBU, nNext);
        Put32(ab, DSI + DSI_SRI_PREV_VOBU, nPrev);
        Put32(ab, DSI + DSI_SRI_NEXT_VIDEO, nNext | SRI_VIDEO);
        Put32(ab, DSI + DSI_SRI_PREV_VIDEO, nPrev | SRI_VIDEO);
    }

    // Audio: the pack of each stream the template's VOBU synchronised
    // whose frame plays when this VOBU starts.
    bool WriteAudioSync(const Vobu &u, const uint8_t *pTemplate, uint8_t *ab)
    {
        for (int k = 0; k < 8; ++k) {
            if (Get16(pTemplate, DSI + DSI_A_SYNCA + 2 * size_t(k)) == 0)
                continue;
            int64_t llOffset = 0;
            if (!AudioSyncOffset(m_store, u.llStart, k, u.llStartPtm, llOffset))
                return false;
            Put16(ab, DSI + DSI_A_SYNCA + 2 * size_t(k), uint16_t(llOffset));
        }
        return true;
    }

    // Subpictures: the VOBU where the unit on screen began, as the NAV
    // packs around this one name it: the next one's when it names one
    // before it, else the previous one's. Where a unit begins or ends
    // right here the neighbours cannot tell, and it may be one VOBU off.
    bool WriteSubpictureSync(size_t i, size_t nEnd, uint8_t *ab)
    {
        const Vobu &u = m_v[i];
        uint8_t abNext[SECTOR];
        const bool bNext = i + 1 < nEnd && m_v[i + 1].eState == STATE_NAV;
        if (bNext && !ReadSector(m_v[i + 1].llStart, abNext))
            return false;
        const bool bPrev = m_nTemplate >= 0 && size_t(m_nTemplate) + 1 == i;
        for (int k = 0; k < 32; ++k) {
            const size_t nAt = DSI + DSI_SP_SYNCA + 4 * size_t(k);
            int64_t llTarget = -1;
            uint32_t nNone = bPrev ? Get32(m_abTemplate, nAt) : bNext ? Get32(abNext, nAt) : 0;
            if (bNext && SyncTarget(abNext, m_v[i + 1].llStart, nAt, llTarget) && llTarget > u.llStart)
                llTarget = -1;
            if (llTarget < 0 && bPrev)
                SyncTarget(m_abTemplate, m_v[i - 1].llStart, nAt, llTarget);
            if (nNone != 0)
                nNone = SPU_SYNC_NONE;
            uint32_t n = nNone;
            if (llTarget >= 0 && llTarget < u.llStart)
                n = SYNC_BACKWARDS | uint32_t(u.llStart - llTarget);
            Put32(ab, nAt, n);
        }
        return true;
    }

    // The sector a NAV pack's sync address names; false for none.
    static bool SyncTarget(const uint8_t *pNav, int64_t llNav, size_t nAt, int64_t &llTarget)
    {
        const uint32_t n = Get32(pNav, nAt);
        if (n == 0 || n == SPU_SYNC_NONE)
            return false;
        const int64_t llOffset = int64_t(n & ~SYNC_BACKWARDS);
        llTarget = n & SYNC_BACKWARDS ? llNav - llOffset : llNav + llOffset;
        return true;
    }

    SectorStore &m_store;
    const bool m_bWrite;
    NavPassReport &m_report;
    std::vector<Vobu> m_v;
    // The last NAV pack of the current cell as it now stands.
    uint8_t m_abTemplate[SECTOR];
    long m_nTemplate = -1;
};

} // namespace

bool RunNavPass(SectorStore &store, const NavLayout &layout, bool bWrite, NavPassReport &report)
{
    report = NavPassReport();
    Pass pass(store, bWrite, report);
    return pass.Run(layout) && !report.bIoFailed;
}

} // namespace disc
} // namespace pellicor
