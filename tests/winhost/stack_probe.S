/* SPDX-License-Identifier: Zlib */
/* i386 Win32 (cdecl names carry a leading underscore, stdcall names @N). */
        .text

/* uint32_t probe_call(const void *pfn, const uint32_t *pArgs,
 *                     uint32_t nCount, ProbeResult *pResult)      cdecl */
        .globl  _probe_call
_probe_call:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movl    8(%ebp), %eax
        movl    %eax, probe_fn
        movl    20(%ebp), %eax
        movl    %eax, probe_out
        movl    12(%ebp), %esi
        movl    16(%ebp), %ecx
        movl    %ebp, probe_ebp
        movl    %esp, probe_esp
1:      testl   %ecx, %ecx
        jz      2f
        decl    %ecx
        pushl   (%esi,%ecx,4)
        jmp     1b
2:      movl    $0x5EB05EB0, %ebx
        movl    $0x51515151, %esi
        movl    $0xD1D1D1D1, %edi
        movl    $0xEB0EB0EB, %ebp
        call    *probe_fn
        movl    probe_out, %edx
        movl    %eax, 0(%edx)
        movl    %esp, %ecx
        subl    probe_esp, %ecx
        movl    %ecx, 4(%edx)
        xorl    %ecx, %ecx
        cmpl    $0x5EB05EB0, %ebx
        je      3f
        orl     $1, %ecx
3:      cmpl    $0x51515151, %esi
        je      4f
        orl     $2, %ecx
4:      cmpl    $0xD1D1D1D1, %edi
        je      5f
        orl     $4, %ecx
5:      cmpl    $0xEB0EB0EB, %ebp
        je      6f
        orl     $8, %ecx
6:      movl    %ecx, 8(%edx)
        movl    probe_esp, %esp
        movl    probe_ebp, %ebp
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        ret

/* The callback entry: ESP points at the return address into the caller,
 * the five argument words follow it. */
        .globl  _probe_callback@20
_probe_callback@20:
        movl    %esp, _probe_cb_esp
        movl    (%esp), %eax
        movl    %eax, _probe_cb_return
        jmp     _winhost_on_event@20

        .data
        .globl  _probe_cb_esp
        .globl  _probe_cb_return
_probe_cb_esp:    .long 0
_probe_cb_return: .long 0
        .lcomm  probe_fn, 4
        .lcomm  probe_out, 4
        .lcomm  probe_ebp, 4
        .lcomm  probe_esp, 4
