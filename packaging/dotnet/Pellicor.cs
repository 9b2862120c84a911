// SPDX-License-Identifier: Zlib
// Pellicor.dll for .NET: the eight functions of pellicor.h as P/Invoke
// declarations, its constants, and RepairJob, which owns a job's handle and
// keeps its callbacks alive for as long as the library may call them.
//
// Pellicor.dll is a 32-bit DLL: build the host for x86 (csc /platform:x86,
// mcs -platform:x86, <PlatformTarget>x86</PlatformTarget>), never AnyCPU.
// Copy Pellicor.dll beside the host's .exe.
//
// What the declarations must get right, and do:
// - every function and the callback are __stdcall;
// - paths are NUL-terminated UTF-16 (CharSet.Unicode);
// - Pellicor_Uninit, StartRepair, StopRepair and SetProcPercRange return a
//   one-byte boolean (UnmanagedType.U1), not the four-byte Win32 BOOL that
//   .NET assumes for bool;
// - a callback, once set, can never be unset (SetCallback ignores null), so
//   its delegate must live until Pellicor_Uninit has returned: a delegate
//   the garbage collector took would leave the library calling freed code.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;

namespace Pellicor {
/// <summary>Result codes: 0 is success, every error is negative.</summary>
public static class ResultCode {
    public const int OK = 0;
    public const int E_NO_PATH = unchecked((int)0x80000002);
    public const int E_OPEN_SOURCE = unchecked((int)0x80000004);
    public const int E_OPEN_TARGET = unchecked((int)0x80000008);
    public const int E_NO_CELL = unchecked((int)0x80000010);
    public const int E_ABORTED = unchecked((int)0x80000020);
    public const int E_WRITE_TARGET = unchecked((int)0x80000040);
    public const int E_READ_SOURCE = unchecked((int)0x80000080);

    /// <summary>The name of a code as pellicor.h spells it.</summary>
    public static string Name(int nCode)
    {
        switch (nCode) {
        case OK: return "REPAIR_OK";
        case E_NO_PATH: return "REPAIR_E_NO_PATH";
        case E_OPEN_SOURCE: return "REPAIR_E_OPEN_SOURCE";
        case E_OPEN_TARGET: return "REPAIR_E_OPEN_TARGET";
        case E_NO_CELL: return "REPAIR_E_NO_CELL";
        case E_ABORTED: return "REPAIR_E_ABORTED";
        case E_WRITE_TARGET: return "REPAIR_E_WRITE_TARGET";
        case E_READ_SOURCE: return "REPAIR_E_READ_SOURCE";
        default: return "unknown result code";
        }
    }
}

/// <summary>Events sent to the callback, on the job's worker thread.</summary>
public static class RepairEvent {
    public const uint Progress = 0; // value: the progress just computed
    public const uint Done = 1;     // value: the high end of the range
}

/// <summary>The callback: called on the job's worker thread, whose stop
/// StartRepair, StopRepair and Pellicor_Uninit wait for; it must not
/// call those three for its own job. The library ignores the
/// result.</summary>
[UnmanagedFunctionPointer(CallingConvention.StdCall)]
public delegate int RepairCallback(uint nEvent, long llValue, uint nReserved, IntPtr pUserData);

/// <summary>The exports as pellicor.h declares them; each has the
/// contract written at its prototype there.</summary>
public static class NativeMethods {
    public const string Library = "Pellicor.dll";

    [DllImport(Library, CallingConvention = CallingConvention.StdCall, CharSet = CharSet.Unicode, ExactSpelling = true)]
    public static extern IntPtr Pellicor_Init(string pszSrcPath, string pszDstPath);

    [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
    [return:MarshalAs(UnmanagedType.U1)]
    public static extern bool Pellicor_Uninit(IntPtr hJob);

    [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
    [return:MarshalAs(UnmanagedType.U1)]
    public static extern bool StartRepair(IntPtr hJob);

    [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
    [return:MarshalAs(UnmanagedType.U1)]
    public static extern bool StopRepair(IntPtr hJob);

    [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
    [return:MarshalAs(UnmanagedType.U1)]
    public static extern bool SetProcPercRange(IntPtr hJob, int nLow, int nHigh);

    [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
    public static extern int GetProcPercValue(IntPtr hJob);

    [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
    public static extern int GetRetCode(IntPtr hJob);

    [DllImport(Library, CallingConvention = CallingConvention.StdCall, ExactSpelling = true)]
    public static extern void SetCallback(IntPtr hJob, RepairCallback pfnCallback, IntPtr pUserData);
}

/// <summary>One job: its handle, and every callback it was given, held
/// until Pellicor_Uninit has returned. Dispose it (using) to destroy the
/// job; a job left to the garbage collector is destroyed by its
/// finalizer, which waits for a run that is still going.</summary>
public sealed class RepairJob : IDisposable {
    private IntPtr m_hJob;
    // A run that is going may still call a replaced callback once, so
    // none is let go before the job is destroyed.
    private readonly List<RepairCallback> m_vCallbacks = new List<RepairCallback>();

    public RepairJob(string strSrcPath, string strDstPath)
    {
        m_hJob = NativeMethods.Pellicor_Init(strSrcPath, strDstPath);
        if (m_hJob == IntPtr.Zero)
            throw new OutOfMemoryException("Pellicor_Init failed");
    }

    ~RepairJob() { Destroy(); }

    public void SetCallback(RepairCallback pfnCallback)
    {
        if (pfnCallback == null)
            throw new ArgumentNullException("pfnCallback");
        lock (m_vCallbacks) m_vCallbacks.Add(pfnCallback);
        NativeMethods.SetCallback(Handle, pfnCallback, IntPtr.Zero);
    }

    public void SetRange(int nLow, int nHigh) { NativeMethods.SetProcPercRange(Handle, nLow, nHigh); }
    public void Start() { NativeMethods.StartRepair(Handle); }
    /// <summary>Stops a run and returns once its files are closed.</summary>
    public void Stop() { NativeMethods.StopRepair(Handle); }
    public int Progress
    {
        get {
            return NativeMethods.GetProcPercValue(Handle);
        }
    }
    public int Result
    {
        get {
            return NativeMethods.GetRetCode(Handle);
        }
    }

    public void Dispose()
    {
        Destroy();
        GC.SuppressFinalize(this);
    }

    private IntPtr Handle
    {
        get {
            if (m_hJob == IntPtr.Zero)
                throw new ObjectDisposedException("RepairJob");
            return m_hJob;
        }
    }

    private void Destroy()
    {
        if (m_hJob == IntPtr.Zero)
            return;
        NativeMethods.Pellicor_Uninit(m_hJob);
        m_hJob = IntPtr.Zero;
        // Only now may the delegates go.
        lock (m_vCallbacks) m_vCallbacks.Clear();
    }
}
}
