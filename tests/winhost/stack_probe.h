/* SPDX-License-Identifier: Zlib */
/* Calls across the boundary as the processor sees them (stack_probe.S). */
#ifndef WINHOST_STACK_PROBE_H
#define WINHOST_STACK_PROBE_H

#include <stdint.h>

typedef struct ProbeResult {
    uint32_t nEax;       /* the callee's result register */
    int32_t nEspShift;   /* ESP after the call minus ESP before the arguments: 0 when the callee removed them */
    uint32_t nClobbered; /* callee-saved registers changed: 1 EBX, 2 ESI, 4 EDI, 8 EBP */
} ProbeResult;

/* Pushes pArgs[nCount-1] down to pArgs[0] as 32-bit stack words, calls
 * pfn, and restores the stack and the callee-saved registers whatever the
 * callee did. Not reentrant: one host thread at a time. */
uint32_t probe_call(const void *pfn, const uint32_t *pArgs, uint32_t nCount, ProbeResult *pResult);

/* A RepairCallback entry that records ESP and the return address at entry
 * in probe_cb_esp and probe_cb_return, then continues in
 * winhost_on_event with the stack untouched. */
int32_t __stdcall probe_callback(uint32_t nEvent, uint32_t nValueLo, uint32_t nValueHi, uint32_t nReserved,
                                 uint32_t nUser);
extern volatile uint32_t probe_cb_esp;
extern volatile uint32_t probe_cb_return;

/* Defined by the host: the callback body behind probe_callback. */
int32_t __stdcall winhost_on_event(uint32_t nEvent, uint32_t nValueLo, uint32_t nValueHi, uint32_t nReserved,
                                   uint32_t nUser);

#endif
