/* SPDX-License-Identifier: Zlib */
/* The native reference: makes the damaged sources from the real streams and
 * repairs each with libpellicor.so, leaving NAME.native.vob, .events and
 * .diag beside them for the Windows host to compare against.
 *   native_reference STREAMS_DIR CASES_DIR */
#include <stdio.h>

#include "cases.h"

int main(int argc, char **argv)
{
    PellicorApi api;
    size_t i;
    if (argc != 3) {
        fprintf(stderr, "usage: native_reference STREAMS_DIR CASES_DIR\n");
        return 2;
    }
    api.Init = Pellicor_Init;
    api.Uninit = Pellicor_Uninit;
    api.StartRepair = StartRepair;
    api.StopRepair = StopRepair;
    api.SetProcPercRange = SetProcPercRange;
    api.GetProcPercValue = GetProcPercValue;
    api.GetRetCode = GetRetCode;
    api.SetCallback = SetCallback;

    if (MakeCaseSources(argv[1], argv[2]) != 0) {
        fprintf(stderr, "cannot make the damaged sources in %s from %s\n", argv[2], argv[1]);
        return 1;
    }
    for (i = 0; i < g_nCases; ++i) {
        if (RunCase(&api, &g_aCases[i], argv[2], "native") != 0) {
            fprintf(stderr, "%s: the run could not be made or recorded\n", g_aCases[i].pszName);
            return 1;
        }
        printf("%s: repaired\n", g_aCases[i].pszName);
    }
    return 0;
}
