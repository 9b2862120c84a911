// SPDX-License-Identifier: Zlib
// A small .NET host of Pellicor.dll: repairs SOURCE into TARGET, shows the
// progress, and exits with 0 when the repair succeeded.
//   mcs -platform:x86 -out:RepairExample.exe Pellicor.cs RepairExample.cs
//   csc /platform:x86 /out:RepairExample.exe Pellicor.cs RepairExample.cs
//   RepairExample SOURCE.VOB TARGET.VOB     (Pellicor.dll beside it)
using System;
using System.Threading;
using Pellicor;

public static class RepairExample {
    public static int Main(string[] args)
    {
        if (args.Length != 2) {
            Console.Error.WriteLine("usage: RepairExample SOURCE.VOB TARGET.VOB");
            return 2;
        }
        int nCode;
        using (var done = new ManualResetEvent(false)) using (var job = new RepairJob(args[0], args[1]))
        {
            // On the job's worker thread: only signal, never stop the job here.
            job.SetCallback((nEvent, llValue, nReserved, pUser) =>
                            {
                                if (nEvent == RepairEvent.Done)
                                    done.Set();
                                return 0;
                            });
            job.SetRange(0, 100);
            job.Start();
            // A run that fails before its copy sends no event: watch the code too.
            while (!done.WaitOne(250) && job.Result >= 0)
                Console.Error.Write("\r{0,3} %", job.Progress);
            job.Stop(); // waits until the worker has closed both files
            nCode = job.Result;
        }
        Console.Error.WriteLine("\r" + ResultCode.Name(nCode));
        return nCode == ResultCode.OK ? 0 : 1;
    }
}
