// SPDX-License-Identifier: Zlib
#include "Help.h"

#include "ExitStatus.h"
#include "platform/System.h"

namespace pellicor {
namespace cli {

// The compiler joins the adjacent pieces into one string, so each line has to carry its own \n.
// Descriptions start after 28 characters; "repair --join PART... DST" with its indent takes 27 and
// leaves a single space, so a longer form would need a wider column or a line of its own. Options
// of the single commands are left to their own texts below. The empty line at the end parts this
// text from what MainHelp puts after it.
static const char kMainUsage[] =
    "Usage: pellicor COMMAND [OPTION]... FILE...\n"
    "Repairs damaged DVD-Video title files (VOB): keeps every well-formed 2048-byte pack\n"
    "from the first good cell on, passes over the damage between them, and re-stamps the\n"
    "clock wherever it jumps, so that players and editors read the result straight through.\n"
    "\n"
    "Commands:\n"
    "  repair SRC DST            repair SRC into DST\n"
    "  repair -o DIR FILE...     repair each FILE into DIR/its name, several at once\n"
    "  scan FILE...              tell what is wrong with each FILE, writing nothing\n"
    "  repair DISC DIR           repair each title set of a DVD-Video folder, image or drive\n"
    "                            into DIR/VTS_nn.VOB\n"
    "  repair --join PART... DST repair PART... as one stream into DST\n"
    "  list DISC...              list the title sets of a folder, image or drive\n"
    "\n"
    "Options:\n"
    "  -h, --help                show this help (pellicor COMMAND --help: the command's)\n"
    "      --version             show the version\n"
    "\n";

// The numbers in this text are typed by hand and nothing ties them to the code: the status 10 for
// a missing part is EXIT_INCOMPLETE and has to follow it. Part sizes are multiples of 2048 so that
// no pack is split between two files; the 1 GiB limit is exactly 524288 packs. --rescue deals with
// sectors that fail while the source is being read, --mapfile with an image whose gaps are already
// recorded; both tell such bytes as never read, not as damage. Options without a short letter are
// indented by 6, which lines up the long names.
static const char kRepairUsage[] =
    "Usage: pellicor repair [OPTION]... SRC DST\n"
    "  or:  pellicor repair [OPTION]... -o DIR FILE...\n"
    "  or:  pellicor repair [OPTION]... DISC DIR\n"
    "  or:  pellicor repair [OPTION]... --join PART... DST\n"
    "Repairs SRC into DST, or each FILE into DIR/its name. The source is only read. The\n"
    "result is written into a temporary folder beside the target (.NAME.pellicor-XXXXXX)\n"
    "and takes the target's name only when the repair succeeds; a target that is the source\n"
    "(by any name, hard links included) is refused.\n"
    "\n"
    "DISC is a DVD-Video folder (VIDEO_TS or the folder holding it), a disc image (ISO 9660\n"
    "or UDF, known by its content) or a drive, opened read-only. Each title set's title VOBs\n"
    "(VTS_nn_1.VOB to VTS_nn_9.VOB) are repaired as one stream into DIR/VTS_nn.VOB: a pack\n"
    "may straddle two parts, the first pack keeps its clock, and a seam is a discontinuity\n"
    "only where the clock really jumps, so an undamaged title set comes out as its parts\n"
    "joined. IFO and BUP files are left alone: copy them as they are. DIR is made when it\n"
    "does not exist and may not lie inside DISC. A title set that lacks a part is repaired\n"
    "from the parts that are there, and the command ends with status 10 (--allow-gaps: 0).\n"
    "An encrypted (CSS) disc is refused. --join reads the PART files, in order, as one\n"
    "stream the same way; parts of different title sets may be joined.\n"
    "\n"
    "Options:\n"
    "      --parts               DISC: write DIR/VTS_nn_1.VOB, VTS_nn_2.VOB, ...\n"
    "                            instead, each at most 1 GiB of whole packs\n"
    "      --part-size=BYTES     with --parts: the largest part (a multiple of 2048)\n"
    "      --menus               DISC: also repair VIDEO_TS.VOB and each VTS_nn_0.VOB,\n"
    "                            each as a stream of its own, into DIR under their names\n"
    "      --allow-gaps          DISC: a title set that lacks a part is no failure\n"
    "      --join                repair the files given, in order, as one stream into DST\n"
    "      --keep-clock          SRC: the first pack starts the clock as it is, instead\n"
    "                            of being measured against 0, so that a part repaired\n"
    "                            alone still joins its neighbours (DISC and --join\n"
    "                            always do so)\n"
    "  -o, --output-dir=DIR      write each FILE to DIR/its name\n"
    "  -j, --jobs=N              repair N files at once (default: one per processor)\n"
    "  -f, --force               overwrite an existing target: the new file takes the old one's\n"
    "                            mode (and owner, where allowed); a symbolic link is replaced by\n"
    "                            the new file, and what it pointed to is left as it was\n"
    "      --keep-partial        when a repair stops early (failure, Ctrl-C), keep the whole\n"
    "                            packs written so far under the target's name\n"
    "      --rescue              read unreadable sectors as zeros and go on; they are listed,\n"
    "                            and a GNU ddrescue mapfile of what was read is written to\n"
    "                            DST.map (for DISC: DIR/VTS_nn.VOB.map, in the disc's offsets)\n"
    "      --mapfile-out=MAP     with --rescue and one SRC: write that mapfile to MAP\n"
    "      --retries=N           with --rescue: try a bad sector N more times (default 1)\n"
    "      --time-limit=TIME     with --rescue: spend at most TIME (seconds, or 90s, 30m,\n"
    "                            2h) on reads that fail; what is not read by then stays\n"
    "                            unread, and the mapfile says so\n"
    "      --mapfile=MAP         SRC (or DISC) is an image GNU ddrescue made and MAP its\n"
    "                            mapfile: no byte of an area the map does not show as\n"
    "                            finished is kept, and those areas are told as never read\n"
    "                            (for DISC the map's positions are the image's)\n"
    "      --salvage             also keep what damage left of packs: damaged packs on the\n"
    "                            2048-byte grid rebuilt, torn ones cut to their whole packets\n"
    "                            and padded, inserted bytes taken out; doubt clock fields\n"
    "                            that disagree with their neighbours; one good pack is\n"
    "                            enough to start from. Every pack written is well-formed\n"
    "  -q, --quiet               no progress and no summary; errors only\n"
    "  -v, --verbose             print the repair engine's own lines on stdout (no progress bar)\n"
    "  -h, --help                show this help\n"
    "  --                        end of options\n"
    "\n"
    "Progress goes to stderr: a bar on a terminal, a line every few seconds elsewhere.\n"
    "The summary of each file goes to stdout: packs written, bytes passed over as damage\n"
    "(before the first cell, between packs, and the tail shorter than a pack), bytes never\n"
    "read (--mapfile, --rescue), clock discontinuities re-stamped, time taken; with\n"
    "--salvage, what salvage did, with the offsets of the source it did it at. Errors go\n"
    "to stderr.\n"
    "\n";

// The JSON part is a promise to scripts: names may be added but not renamed, and the "where" words
// must equal what WhereName returns. The size rule can be checked by hand: 2048 bytes before the
// first cell, 3 packs kept and a tail of 100 give 3 * 2048 + 2148 = 8292. With --salvage a pack
// padded with 500 bytes still counts as 2048 in packs_kept though the source gave 1548, hence the
// subtraction of padding_bytes. The doubled backslash prints as \xNN; a single one would start a
// hex escape in the literal.
static const char kScanUsage[] =
    "Usage: pellicor scan [OPTION]... FILE...\n"
    "Tells what is wrong with each FILE, without writing anything: the first good cell,\n"
    "every damaged stretch (offset and length: before the first cell, between packs, the\n"
    "tail), every clock discontinuity (offset, previous SCR, SCR), and the packs a repair\n"
    "would keep and the bytes it would drop. Offsets are byte offsets in FILE.\n"
    "A DVD-Video folder, image or drive is scanned title set by title set, each reported as\n"
    "DISC:VTS_nn (with --menus also DISC:VIDEO_TS and DISC:VTS_nn_0), offsets counted from\n"
    "the start of the title set's first part.\n"
    "\n"
    "Options:\n"
    "      --menus               a disc's menus too\n"
    "      --allow-gaps          a title set that lacks a part is no failure\n"
    "      --json                one JSON document on stdout, for scripts (below)\n"
    "      --rescue              read unreadable sectors as zeros and list them\n"
    "      --mapfile-out=MAP     with --rescue and one FILE: write a GNU ddrescue mapfile\n"
    "                            of what was read to MAP\n"
    "      --retries=N           with --rescue: try a bad sector N more times (default 1)\n"
    "      --time-limit=TIME     with --rescue: spend at most TIME on reads that fail\n"
    "      --mapfile=MAP         FILE (only one; a disc image too) is an image GNU ddrescue\n"
    "                            made and MAP its mapfile: areas not finished are never\n"
    "                            trusted and are told as unread\n"
    "      --salvage             tell what a repair with --salvage would do and keep\n"
    "  -q, --quiet               no progress\n"
    "  -h, --help                show this help\n"
    "  --                        end of options\n"
    "\n"
    "JSON (schema 1; fields are only ever added):\n"
    "  {\"schema\": 1, \"files\": [{\n"
    "    \"file\": NAME, \"status\": EXIT-STATUS, \"error\": MESSAGE or null,\n"
    "    \"size\": BYTES or null, \"first_cell\": OFFSET or null,\n"
    "    \"packs_kept\": N or null, \"bytes_dropped\": N or null,\n"
    "    \"damage\": [{\"offset\": N, \"length\": N,\n"
    "                \"where\": \"before-first-cell\" | \"between-packs\" | \"tail\" |\n"
    "                         \"unread\" (never read: an area the mapfile does not\n"
    "                         show as finished, a sector --rescue could not read, or\n"
    "                         the rest after a read failed)}],\n"
    "    \"discontinuities\": [{\"offset\": N, \"prev_scr\": N, \"scr\": N}],\n"
    "    \"unreadable\": [{\"offset\": N, \"sectors\": N}],\n"
    "    with --salvage also:\n"
    "    \"salvage\": {\"packs_rebuilt\": N, \"packs_shortened\": N, \"packs_padded\": N,\n"
    "      \"inserted_runs_removed\": N, \"scrs_corrected\": N, \"mux_rates_restored\": N,\n"
    "      \"time_stamps_dropped\": N, \"joins_aligned\": N, \"padding_bytes\": N,\n"
    "      \"actions\": [{\"offset\": N, \"kind\": \"rebuilt\" | \"shortened\" | \"padded\" |\n"
    "                   \"run-removed\" | \"scr-corrected\" | \"rate-restored\" |\n"
    "                   \"stamp-dropped\" | \"join-aligned\"}]}}]}\n"
    "  For a file with a good cell that was read to its end, size = packs_kept * 2048 +\n"
    "  bytes_dropped, and bytes_dropped is the sum of the damage lengths (the \"unread\"\n"
    "  rest after a failed read is not examined, and does not count). null marks what\n"
    "  is not known: the size of a file that could not be opened, the first cell of a file\n"
    "  that has none. Names that are not UTF-8 show their odd bytes as \\xNN. The JSON\n"
    "  Schema is installed as share/pellicor/pellicor-scan.schema.json.\n"
    "  With --salvage, first_cell is where the packs kept begin, damage lists what salvage\n"
    "  still drops (bytes inside a salvaged stretch that its pack leaves out too), and\n"
    "  size = packs_kept * 2048 - padding_bytes + bytes_dropped.\n"
    "\n";

// Listing goes by file names, so a lost IFO costs only the titles, chapters and playing times, not
// the parts and their sizes. A part that is not there still gets its line, marked "missing", so
// that a gap in a title set can be seen before a repair is started. The help option is the only
// one, and the text ends with an empty line like the others, because ListHelp puts the status
// table straight after it.
static const char kListUsage[] =
    "Usage: pellicor list [OPTION]... DISC...\n"
    "Lists the streams of each DVD-Video folder, image or drive: the disc's menu\n"
    "(VIDEO_TS.VOB), each title set's title VOBs and its menu (VTS_nn_0.VOB), every part\n"
    "with its size (or \"missing\"), and where the title set's IFO can be read, its titles\n"
    "with their chapters and playing times. The VOBs are found by name in the disc's file\n"
    "system, so a disc whose IFOs are destroyed is listed all the same. Nothing is written.\n"
    "\n"
    "Options:\n"
    "  -h, --help                show this help\n"
    "\n";

// The text is put together anew on each call from three pieces: the usage, the system's note and
// the status table. Nothing is printed here; the caller gets the string and chooses the stream.
std::string MainHelp()
{
    // The parentheses matter: ExitStatusTable gives a std::string, so the inner sum is one too,
    // and the usage array can then be put in front of it. Read from left to right, the sum would
    // start with the array and the note, which works only if the note is a std::string.
    return kMainUsage + (SystemHelpNote() + ExitStatusTable());
}

// Built like MainHelp, with the repair text in front. The status table is the full one, so it also
// names statuses that the usage text does not mention.
std::string RepairHelp()
{
    // No separator is added between the pieces: the usage text brings its own empty last line.
    return kRepairUsage + (SystemHelpNote() + ExitStatusTable());
}

// Scan shares the table with repair, and its first entry speaks of scan directly: damage found in
// a file that was read to its end still gives status 0, so scripts have to look at the report to
// learn of it.
std::string ScanHelp()
{
    // The table comes last, after the long JSON section, so the statuses that the "status" field
    // holds are explained at the end of the same output.
    return kScanUsage + (SystemHelpNote() + ExitStatusTable());
}

// The one help text without the system's note: only the usage and the status table are joined.
std::string ListHelp()
{
    // No parentheses are needed with two pieces, because the right side is already a std::string.
    return kListUsage + ExitStatusTable();
}

} // namespace cli
} // namespace pellicor
