#include "Help.h"

#include "ExitStatus.h"

namespace pellicor {
namespace cli {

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
    "\n"
    "Options:\n"
    "  -h, --help                show this help (pellicor COMMAND --help: the command's)\n"
    "      --version             show the version\n"
    "\n";

static const char kRepairUsage[] =
    "Usage: pellicor repair [OPTION]... SRC DST\n"
    "  or:  pellicor repair [OPTION]... -o DIR FILE...\n"
    "Repairs SRC into DST, or each FILE into DIR/its name. The source is only read. The\n"
    "result is written into a temporary folder beside the target (.NAME.pellicor-XXXXXX)\n"
    "and takes the target's name only when the repair succeeds; a target that is the source\n"
    "(by any name, hard links included) is refused.\n"
    "\n"
    "Options:\n"
    "  -o, --output-dir=DIR      write each FILE to DIR/its name\n"
    "  -j, --jobs=N              repair N files at once (default: one per processor)\n"
    "  -f, --force               overwrite an existing target\n"
    "      --keep-partial        when a repair stops early (failure, Ctrl-C), keep the whole\n"
    "                            packs written so far under the target's name\n"
    "      --rescue              read unreadable sectors as zeros and go on; they are listed\n"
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
    "(before the first cell, between packs, and the tail shorter than a pack), clock\n"
    "discontinuities re-stamped, time taken; with --salvage, what salvage did, with the\n"
    "offsets of the source it did it at. Errors go to stderr.\n"
    "\n";

static const char kScanUsage[] =
    "Usage: pellicor scan [OPTION]... FILE...\n"
    "Tells what is wrong with each FILE, without writing anything: the first good cell,\n"
    "every damaged stretch (offset and length: before the first cell, between packs, the\n"
    "tail), every clock discontinuity (offset, previous SCR, SCR), and the packs a repair\n"
    "would keep and the bytes it would drop. Offsets are byte offsets in FILE.\n"
    "\n"
    "Options:\n"
    "      --json                one JSON document on stdout, for scripts (below)\n"
    "      --rescue              read unreadable sectors as zeros and list them\n"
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
    "                \"where\": \"before-first-cell\" | \"between-packs\" | \"tail\"}],\n"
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
    "  bytes_dropped, and bytes_dropped is the sum of the damage lengths. null marks what\n"
    "  is not known: the size of a file that could not be opened, the first cell of a file\n"
    "  that has none. Names that are not UTF-8 show their odd bytes as \\xNN.\n"
    "  With --salvage, first_cell is where the packs kept begin, damage lists what salvage\n"
    "  still drops (bytes inside a salvaged stretch that its pack leaves out too), and\n"
    "  size = packs_kept * 2048 - padding_bytes + bytes_dropped.\n"
    "\n";

std::string MainHelp()
{
    return kMainUsage + ExitStatusTable();
}

std::string RepairHelp()
{
    return kRepairUsage + ExitStatusTable();
}

std::string ScanHelp()
{
    return kScanUsage + ExitStatusTable();
}

} // namespace cli
} // namespace pellicor
