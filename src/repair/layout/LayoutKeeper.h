/* SPDX-License-Identifier: Zlib */
// Layout keeping: the stage between the copy and the target that puts every
// kept pack at the target sector its source sector has, and fills every
// sector left without a pack with a padding pack, so that the sector
// addresses of a disc's IFO files and navigation packs stay true.
//
// A pack goes to round((offset - drift) / 2048). The drift is 0 until bytes
// are lost or inserted off the 2048-byte grid; then the navigation pack's
// own sector number (nv_pck_lbn) tells it again. Packs after such a slip are
// held, copied, until that navigation pack says where they belong (or the
// hold is full), so that the whole VOBU lands where it stood.
#ifndef PELLICOR_REPAIR_LAYOUT_LAYOUTKEEPER_H
#define PELLICOR_REPAIR_LAYOUT_LAYOUTKEEPER_H

#include <atomic>
#include <cstdint>

#include "../../api/PellicorTypes.h"
#include "../PackLayout.h"

namespace pellicor {

// Where the keeper's packs go.
class LayoutSink {
public:
    // Writes the 2048 bytes at p next, a pack kept from llFrom or padding
    // for the source bytes from there; they stay readable only during the
    // call unless they lie in the read window. False when the copy cannot
    // go on (the target failed).
    virtual bool PutPack(const uint8_t *p, int64_t llFrom) = 0;
    // The pack kept from llFrom has no place: its sector was passed.
    virtual void DropPack(int64_t llFrom) = 0;

protected:
    ~LayoutSink() {}
};

class LayoutKeeper {
public:
    // Packs held after a slip, at most: a VOBU lasts at most one second,
    // 615 packs at the highest mux rate DVD-Video allows.
    enum { HOLD_PACKS = 640 };
    // How far, in sectors, a navigation pack's own sector may be from where
    // the byte offsets put it and still be believed.
    enum { NAV_REACH = 64 };

    LayoutKeeper();
    ~LayoutKeeper();
    LayoutKeeper(const LayoutKeeper &) = delete;
    LayoutKeeper &operator=(const LayoutKeeper &) = delete;

    // At the start of a copy: the target is to have llSectors sectors at
    // least. Placement events go to the observer's pfnPlaced. Gets the hold
    // the first time; without it (memory short) packs are never held.
    void Start(const PellicorExtObserver &observer, int64_t llSectors);
    // Places the valid pack p, kept from source offset llFrom (ascending
    // from call to call), writing the padding before it. False when the
    // sink refused a pack.
    bool Place(const uint8_t *p, int64_t llFrom, LayoutSink &sink);
    // At the end of the copy: places what is held and pads the target up
    // to its length.
    bool Finish(LayoutSink &sink);

    // Any thread, at any time.
    PellicorExtLayoutStats GetStats() const;
    void ResetStats();

private:
    void Reset(const PellicorExtObserver &observer, int64_t llSectors);
    int64_t Estimate(int64_t llFrom) const;
    // Whether the navigation pack p, from llFrom, tells where it stands:
    // its sector then goes to *pllSector.
    bool TrustNav(const uint8_t *p, int64_t llFrom, int64_t *pllSector);
    bool Hold(const uint8_t *p, int64_t llFrom, LayoutSink &sink);
    // Places what is held by the drift as it now is; a held pack that would
    // land at llLimit or after is left out.
    bool Release(int64_t llLimit, LayoutSink &sink);
    bool PlaceAt(const uint8_t *p, int64_t llFrom, int64_t llSector, LayoutSink &sink);
    // Writes nCount padding packs from sector m_llLast + 1 on, their SCRs
    // stepping from the last pack's towards llNextScr (< 0: none known).
    bool Pad(int64_t nCount, int64_t llSourceOffset, int64_t llNextScr, int32_t nNextRate, const uint8_t *pNextHeader,
             LayoutSink &sink);
    void Tell(int64_t llSourceOffset, int64_t llSector, int64_t nCount, int32_t nKind) const;

    PellicorExtObserver m_observer;
    int64_t m_llSectors;
    int64_t m_llDrift;   // source offset of sector 0 as the packs now stand
    int64_t m_llLast;    // the last sector written; -1 before the first
    int64_t m_llLastEnd; // where the source bytes of that pack end
    int64_t m_llSeenEnd; // where those of the last pack given end
    int64_t m_llLastScr;
    int32_t m_nLastRate;
    // Bytes were lost or inserted off the grid since the drift was last
    // known: packs are held until a navigation pack tells it.
    bool m_bSlipped;
    // A navigation pack disagreed with the drift while none was expected:
    // by how many sectors. A second that agrees with it moves the grid.
    bool m_bDisagreed;
    int64_t m_llDisagreement;
    uint8_t m_aHeader[PACK_HEADER_SIZE]; // the last pack's, the padding's model
    uint8_t m_aPad[PACK_SIZE];
    uint8_t *m_pHeld; // HOLD_PACKS packs, or NULL
    int64_t m_allHeldFrom[HOLD_PACKS];
    int32_t m_nHeld;

    std::atomic<int64_t> m_llStatSectors;
    std::atomic<int64_t> m_llStatPadding;
    std::atomic<int64_t> m_llStatDropped;
    std::atomic<int64_t> m_llStatRealigned;
};

} // namespace pellicor

#endif
