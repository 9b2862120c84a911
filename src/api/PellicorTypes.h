/* SPDX-License-Identifier: Zlib */
/*
 * PellicorTypes.h - the types the engine shares with our own tools: the
 * settings of a run, the sources and targets a tool opens itself, the
 * observer and what it is told, the statistics and the errors. Plain C,
 * types and constants only, so that the engine below src/api/ can use them
 * without the extension interface (PellicorExt.h), whose functions sit on
 * top of the engine.
 */
#ifndef PELLICOR_API_PELLICORTYPES_H
#define PELLICOR_API_PELLICORTYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Diagnostic lines ------------------------------------------------ */

/* Receives one whole diagnostic line, newline included, on the thread that
 * produced it (the worker, or the host thread whose StartRepair could not
 * start one). */
typedef void (*PellicorExtDiagnosticFn)(void *pContext, const char *pszLine);

/* ---- Sources and targets of a tool's own ------------------------------ */

/* A source the tool opens itself. The engine reads it only through these
 * functions, on the worker thread, and never closes it; the path given to
 * Pellicor_Init for the source (which may then be NULL) is not used.
 * pfnOpen may be NULL. Error numbers are the OS's (errno on POSIX). */
typedef struct PellicorExtSource {
    void *pContext;
    /* Called once at the start of each run: 0, or an error number
     * (REPAIR_E_OPEN_SOURCE). */
    int (*pfnOpen)(void *pContext);
    /* Reads up to nLen bytes at llOffset. Returns the bytes read, fewer
     * than nLen only at the end of the source or on an error; *pnError is
     * then 0 at the end and the error number on an error. */
    uint32_t (*pfnReadAt)(void *pContext, void *pBuf, uint32_t nLen, int64_t llOffset, int *pnError);
    /* The source's length in bytes, measured once per run; negative when it
     * cannot be told. */
    int64_t (*pfnSize)(void *pContext);
    /* 1 when any of the nLength bytes at llOffset was never read from the
     * medium (a rescue's map says so): whatever they hold is never kept as a
     * pack, nor used as a clock. NULL: every byte was read. */
    int (*pfnIsUnread)(void *pContext, int64_t llOffset, uint32_t nLength);
} PellicorExtSource;

/* A target the tool makes itself: the engine writes the repaired stream
 * through these functions, in order, from the first byte, on the worker
 * thread. With a target set, the path given for it is not used and the
 * engine does not compare the two sides: that check is the tool's. */
typedef struct PellicorExtTarget {
    void *pContext;
    /* Called once per run, after the first good cell is found, before the
     * first write: 0, or an error number (REPAIR_E_OPEN_TARGET). A run that
     * ends earlier never calls it. */
    int (*pfnOpen)(void *pContext);
    /* Writes nLen bytes. Returns the bytes written, fewer only on an error,
     * whose number goes to *pnError. */
    uint32_t (*pfnWrite)(void *pContext, const void *pBuf, uint32_t nLen, int *pnError);
    /* Called once at the end of each run whose pfnOpen succeeded: 0, or an
     * error number (REPAIR_E_WRITE_TARGET: the end of the target may be
     * lost). */
    int (*pfnClose)(void *pContext);
    /* May be NULL. Writes, as pfnWrite would, the nLen bytes that the source
     * holds at llSourceOffset, taken from the source itself rather than
     * from the engine's buffer (a copy inside the kernel, sharing extents
     * where the file system can). The engine asks it only for packs it
     * writes unchanged. Returns the bytes copied; fewer with *pnError 0
     * when this way is refused (the engine writes the rest with pfnWrite
     * and asks no more), fewer with an error number when the target
     * failed. */
    uint32_t (*pfnCopyFrom)(void *pContext, int64_t llSourceOffset, uint32_t nLen, int *pnError);
} PellicorExtTarget;

/* ---- What a run meets ------------------------------------------------- */

/* What a clock mark is for. */
#define PELLICOR_EXT_MARK_DAMAGE 1 /* the stretch pfnDamage told */
#define PELLICOR_EXT_MARK_JUMP 2   /* the pack pfnDiscontinuity told */
#define PELLICOR_EXT_MARK_END 3    /* the end of the copy */

/* Where something the copy met lies on the clock of the result: 90 kHz
 * ticks as written, after re-stamping. Ticks are on the 33-bit clock; -1
 * means none. "Before" is the last pack kept before the mark, "after" the
 * first kept after it (for a jump: its own pack). */
typedef struct PellicorExtClockMark {
    int32_t nWhat;             /* PELLICOR_EXT_MARK_* */
    int64_t llOffset;          /* the offset pfnDamage or pfnDiscontinuity told; END: the copy's end */
    int64_t llScrBefore;       /* the SCR before, as written */
    int64_t llScrAfter;        /* the SCR after, as written; END: -1 */
    int64_t llSourceScrBefore; /* the same two as the source has them */
    int64_t llSourceScrAfter;
    int64_t llPackTicks; /* what one pack lasts at the rate of the pack before */
    int64_t llPtsFirst;  /* the first PTS the copy kept: where playback starts */
    int64_t llPtsLast;   /* the latest PTS kept before the mark */
    int64_t llPtsAfter;  /* the first PTS kept after it (from its pack on); END: -1 */
} PellicorExtClockMark;

/* Told on the worker thread, in source order, as the copy meets it. Any
 * function may be NULL. None may call back into the job. */
typedef struct PellicorExtObserver {
    void *pContext;
    /* llLength bytes at llOffset were passed over between two packs (the
     * damage before the first good cell and after the last pack is not
     * told: the statistics give both). With salvage, also the bytes inside
     * a salvaged stretch that its pack leaves out. With the layout kept,
     * also each pack left out for its place (PELLICOR_EXT_PLACED_DROPPED),
     * told when that is decided: after a byte slip, as late as the next
     * navigation pack. */
    void (*pfnDamage)(void *pContext, int64_t llOffset, int64_t llLength);
    /* The pack at llOffset starts a new clock: its SCR llScr does not
     * follow llPrevScr, the SCR of the pack kept before it. */
    void (*pfnDiscontinuity)(void *pContext, int64_t llOffset, int64_t llPrevScr, int64_t llScr);
    /* Salvage only: the copy did nKind (PELLICOR_EXT_SALVAGE_*) at the
     * source offset llOffset. */
    void (*pfnSalvage)(void *pContext, int64_t llOffset, int32_t nKind);
    /* One mark for each pfnDamage and pfnDiscontinuity, in their order, then
     * one PELLICOR_EXT_MARK_END when the copy ends. A mark waits for the
     * first PTS after it, so it may come some packs after the call it
     * belongs to. Set, it has the copy read the time stamps of every pack
     * it keeps; the bytes written stay the same. */
    void (*pfnClockMark)(void *pContext, const PellicorExtClockMark *pMark);
    /* Layout keeping only (bKeepLayout): nCount target sectors from
     * llSector on were given what nKind (PELLICOR_EXT_PLACED_*) says, for
     * the source bytes from llSourceOffset on. Told when the keeper decides,
     * which after a byte slip may be up to the next navigation pack later
     * than the calls above for the same bytes. */
    void (*pfnPlaced)(void *pContext, int64_t llSourceOffset, int64_t llSector, int32_t nCount, int32_t nKind);
    /* Told once, the run's last act, whatever its end: its result code,
     * statistics and last error are then final (REPAIR_EVENT_DONE comes
     * only to runs that reached the copy). PellicorExt_HasRunEnded may
     * still say 0 for a moment, until the worker has returned. */
    void (*pfnRunEnded)(void *pContext);
} PellicorExtObserver;

/* What the layout keeper did at a sector. */
/* nCount padding packs stand for source bytes lost or never read from
 * llSourceOffset on: where the last pack placed before them ended, 0 before
 * the first pack, the end of the copy after the last. */
#define PELLICOR_EXT_PLACED_PADDING 1
/* The pack from llSourceOffset belonged at llSector, which the target had
 * already passed: it is left out (nCount 1), and told as damage. */
#define PELLICOR_EXT_PLACED_DROPPED 2
/* The navigation pack from llSourceOffset stands at llSector, its own
 * sector number, nCount sectors away from where the byte offsets put it:
 * the packs after it follow it there. */
#define PELLICOR_EXT_PLACED_REALIGNED 3

/* What salvage does, and the offset it is told with. A new kind takes the
 * next number and moves PELLICOR_EXT_SALVAGE_KINDS on by one. */
/* A slot on the 2048-byte grid of the packs around it, damaged but still
 * shaped like a pack, rebuilt; or a well-formed pack whose packet heads a
 * bit error had changed, mended (at the slot). */
#define PELLICOR_EXT_SALVAGE_REBUILT 1
/* A well-formed pack inside which the next one starts, cut back to its
 * whole packets and padded (at the pack). */
#define PELLICOR_EXT_SALVAGE_SHORTENED 2
/* The whole packets of a torn or cut-off pack, and what is left of its last
 * video or audio packet, padded (at the pack). */
#define PELLICOR_EXT_SALVAGE_PADDED 3
/* Bytes inserted into a pack, taken out again (at the first of them). */
#define PELLICOR_EXT_SALVAGE_RUN_REMOVED 4
/* An SCR out of order with both neighbours, which agree, set to follow
 * the one before (at the pack). */
#define PELLICOR_EXT_SALVAGE_SCR_CORRECTED 5
/* A mux rate DVD-Video does not allow, replaced by the stream's own (at
 * the pack). */
#define PELLICOR_EXT_SALVAGE_RATE_RESTORED 6
/* A PTS or DTS too far from its pack's SCR, dropped (at the pack). */
#define PELLICOR_EXT_SALVAGE_STAMP_DROPPED 7
/* A clock discontinuity re-stamped so that each stream's first time stamp
 * follows its last one before it (at the pack). */
#define PELLICOR_EXT_SALVAGE_JOIN_ALIGNED 8
/* An AC-3 or DTS frame torn by a gap, ended where the next one begins: the
 * bytes after the gap before that frame cut back to what the torn one
 * lacks (at the pack, once for each stream). */
#define PELLICOR_EXT_SALVAGE_FRAME_FITTED 9
/* One past the highest kind: the length of the counts by kind. */
#define PELLICOR_EXT_SALVAGE_KINDS 10

/* ---- The settings of a run -------------------------------------------- */

/* Where the clock of the result starts. FROM_ZERO (the default): the first
 * pack is measured against a clock at 0, so a stream whose clock starts
 * more than a second in (a later part of a title set, cut off on its own)
 * has its first pack re-stamped to follow 0. KEEP: the first pack's own SCR
 * is taken as the one before it, so the first pack is never a
 * discontinuity and a stream comes out on its own clock, which is what
 * lets a part repaired alone still join its neighbours. Jumps after the
 * first pack are re-stamped alike in both modes. Any other mode is taken
 * as FROM_ZERO. */
#define PELLICOR_EXT_CLOCK_FROM_ZERO 0
#define PELLICOR_EXT_CLOCK_KEEP 1

/* Everything a run is told to do, given whole (PellicorExt_Configure) and
 * copied whole, with what its three pointers point at: a run works on the
 * copy taken when it starts. */
typedef struct PellicorExtSettings {
    /* Every diagnostic line of the job goes to pfnDiagnostic, with
     * pDiagnosticContext; NULL silences them. */
    PellicorExtDiagnosticFn pfnDiagnostic;
    void *pDiagnosticContext;
    /* Rescue reading: a read that fails is retried sector by sector, and a
     * sector that cannot be read reads as zeros and is listed. */
    int32_t bRescue;
    /* Bounds of rescue reading: a sector that fails is tried nRescueRetries
     * more times (default 1; negative counts as 0), and the rescue of failed
     * reads takes at most llRescueTimeLimitMillis in all (0, the default:
     * no limit); what it has not read when a bound is reached stays
     * unread. */
    int32_t nRescueRetries;
    int64_t llRescueTimeLimitMillis;
    /* A dry run walks every pack as a repair would but opens no target and
     * writes nothing; every pack counts as written. */
    int32_t bDryRun;
    /* Salvage: besides every well-formed pack, the copy keeps what damage
     * left of the packs around it, each made a whole well-formed pack of
     * 2048 bytes (PELLICOR_EXT_SALVAGE_* says how), and it doubts clock
     * fields that disagree with their neighbours. A single well-formed pack
     * is enough for the first cell. Off (the default), the copy is the
     * plain one. */
    int32_t bSalvage;
    int32_t nClockStart; /* PELLICOR_EXT_CLOCK_* */
    /* Layout keeping: every pack goes to the target sector that its source
     * sector has, so that the sector addresses a disc's IFO files and
     * navigation packs hold stay true. A sector no pack fills (lost,
     * unread, before the first good cell, past the end of the copy) becomes
     * a padding pack: the pack header of the stream's packs with an SCR
     * that runs on between its neighbours, then one padding packet. After
     * bytes were lost or inserted the packs are put back on the grid by the
     * navigation packs' own sector numbers (DSI nv_pck_lbn, counted from
     * the source's first sector); a pack whose sector the target has
     * passed is left out. The clock is kept as the source has it: jumps are
     * told and counted, never re-stamped (the IFO's and navigation packs'
     * times refer to it); salvage's mends of single clock fields still
     * apply, and without salvage an SCR out of order with both neighbours,
     * which agree, is set to follow the one before: a bit error, not a new
     * clock. Off (the default), the copy is the plain one. */
    int32_t bKeepLayout;
    /* With the layout kept, the target's length in sectors, the end padded
     * up to it; 0 (the default) takes the source's length rounded up to
     * whole sectors. */
    int64_t llLayoutSectors;
    /* A clock restart at the first NAV pack of a new VOB (its DSI names
     * another VOB than the NAV pack before it, and that VOB's first cell)
     * is the disc's own, as at the start of each title of a title set: on,
     * it is kept as it is, neither re-stamped nor told as a discontinuity,
     * and the packs after it keep their own clock, so that an undamaged
     * title set comes out byte for byte as its parts joined; the clock
     * marks count on across it as if it had been re-stamped. Off (the
     * default), it is re-stamped as any other jump. Salvage's copy
     * re-stamps it all the same. */
    int32_t bKeepVobClocks;
    /* At each clock jump the plain copy re-stamps, every stream's first
     * time stamp after it is made to follow its last one before it, as
     * salvage does (ahead of the SCR's offset, or behind it with the SCR
     * held back to the mux rate): the streams lead the SCR by different
     * amounts on the two sides of a gap (a missing part, a lost stretch),
     * and an offset from the SCR alone can step one of them back. Off (the
     * default), the offset follows the SCR alone. */
    int32_t bAlignStreams;
    /* NULL: the path given to Pellicor_Init. */
    const PellicorExtSource *pSource;
    const PellicorExtTarget *pTarget;
    /* NULL: nothing is told. */
    const PellicorExtObserver *pObserver;
} PellicorExtSettings;

/* What PellicorExt_Configure answers. */
#define PELLICOR_EXT_OK 0
#define PELLICOR_EXT_E_NULL_HANDLE (-1)   /* no job */
#define PELLICOR_EXT_E_NULL_SETTINGS (-2) /* no settings */
#define PELLICOR_EXT_E_RUN_LIVE (-3)      /* a run is live: nothing was changed */

/* ---- What a run did --------------------------------------------------- */

/* What the current or last run did. Each field is current at any time;
 * the whole is consistent once the run has ended. */
typedef struct PellicorExtStats {
    int64_t llSourceSize;      /* as measured at the start of the run */
    int64_t llFirstCellPos;    /* -1 when the search found none; 0 until it ends */
    int64_t llPacksWritten;    /* packs the target took (a dry run: would take) */
    int64_t llBytesSkipped;    /* damage passed over between packs */
    int64_t llDiscontinuities; /* clock jumps re-stamped (layout keeping: told only) */
    int64_t llCopyEnd;         /* source offset just past the last pack copied */
} PellicorExtStats;

/* What salvage did in the current or last run; all zero when salvage is
 * off. Current at any time, consistent once the run has ended. */
typedef struct PellicorExtSalvageStats {
    /* How often salvage did each PELLICOR_EXT_SALVAGE_* kind, by kind
     * ([0] stays 0). */
    int64_t allCounts[PELLICOR_EXT_SALVAGE_KINDS];
    /* Bytes of the packs written that no source byte fills: padding and
     * stuffing. packs written * 2048 - llPaddingBytes source bytes reach
     * the target. */
    int64_t llPaddingBytes;
} PellicorExtSalvageStats;

/* What layout keeping did in the current or last run; all zero when it is
 * off. Current at any time, consistent once the run has ended. */
typedef struct PellicorExtLayoutStats {
    int64_t llSectors;      /* target sectors written, padding included */
    int64_t llPaddingPacks; /* PELLICOR_EXT_PLACED_PADDING, in packs */
    int64_t llPacksDropped; /* PELLICOR_EXT_PLACED_DROPPED */
    int64_t llRealigned;    /* PELLICOR_EXT_PLACED_REALIGNED */
} PellicorExtLayoutStats;

/* Where a run's first failure happened, and the OS error behind it. */
#define PELLICOR_EXT_STAGE_NONE 0
#define PELLICOR_EXT_STAGE_OPEN_SOURCE 1
#define PELLICOR_EXT_STAGE_READ_SOURCE 2
#define PELLICOR_EXT_STAGE_OPEN_TARGET 3
#define PELLICOR_EXT_STAGE_WRITE_TARGET 4
#define PELLICOR_EXT_STAGE_CLOSE_TARGET 5
/* The run itself ended well, but memory ran short while the areas rescue
 * reading did not read were gathered: the list is empty, not complete. */
#define PELLICOR_EXT_STAGE_LIST_RESCUE 6

typedef struct PellicorExtError {
    int32_t nStage; /* PELLICOR_EXT_STAGE_* */
    int32_t nError; /* the OS error number; 0 when the OS gave none */
} PellicorExtError;

/* An area that rescue reading did not read, and why, in ddrescue's terms:
 * '?' not tried (skipped, or a bound was reached first), '/' trimmed but
 * not read sector by sector, '-' tried and bad. */
typedef struct PellicorExtRescueArea {
    int64_t llOffset;
    int64_t llLength; /* whole sectors; the last may end past the source */
    int32_t nStatus;  /* '?', '/' or '-' */
} PellicorExtRescueArea;

#ifdef __cplusplus
}
#endif

#endif /* PELLICOR_API_PELLICORTYPES_H */
