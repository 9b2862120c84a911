/* SPDX-License-Identifier: Zlib */
// Every stretch of a source that a repair leaves out, in source order:
// the bytes before the first good cell, the damage between packs, and the
// tail after the last whole pack, or, when reading failed, the rest that
// was never read (which is not damage: nobody knows what it holds).
#ifndef PELLICOR_CLI_DAMAGE_H
#define PELLICOR_CLI_DAMAGE_H

#include <cstdint>
#include <vector>

#include "DamageStretch.h"
#include "run/RepairRun.h"

namespace pellicor {
namespace cli {

// Only for a run that found a first good cell. Bytes never read from the
// medium (a mapfile's unread areas, sectors a rescue could not read) are
// DAMAGE_UNREAD wherever they lie. The stretches are not placed yet.
std::vector<DamageStretch> ListDamage(const RunResult &result);
// The stretch that a failed read left unexamined, at the end: not damage.
bool IsReadFailureTail(const RunResult &result, const DamageStretch &stretch);
int64_t TotalLength(const std::vector<DamageStretch> &vStretches, DamageKind eKind);
// "before-first-cell", "between-packs", "tail", "unread": the kind's name
// in JSON.
const char *WhereName(DamageKind eKind);

} // namespace cli
} // namespace pellicor

#endif
