// SPDX-License-Identifier: Zlib
// What the module shows the command that loads it.
#include "DecodeCheck.h"

extern "C" __attribute__((visibility("default"))) pellicor::decode::DecodeStreamFn PellicorDecode_Entry(int nVersion)
{
    // A module left from another build may lay its results out otherwise.
    return nVersion == pellicor::decode::kDecodeModuleVersion ? &pellicor::decode::DecodeStream : nullptr;
}
