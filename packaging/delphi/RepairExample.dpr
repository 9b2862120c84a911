// SPDX-License-Identifier: Zlib
{ A small Delphi host of Pellicor.dll: repairs SOURCE into TARGET and exits
  with 0 when the repair succeeded.
    dcc32 RepairExample.dpr                  (Delphi, Win32)
    fpc -Mdelphi RepairExample.dpr           (Free Pascal)
    RepairExample SOURCE.VOB TARGET.VOB      (Pellicor.dll beside it) }
program RepairExample;

{$IFDEF FPC}
{$MODE DELPHI}
{$ENDIF}
{$APPTYPE CONSOLE}

uses
{$IFDEF UNIX}
  cthreads, cwstring,
{$ENDIF}
  SysUtils, Pellicor;

var
  g_bDone: Boolean = False;

{ On the job's worker thread: it only records the end. }
function OnEvent(nEvent: Cardinal; llValue: Int64; nReserved: Cardinal; pUserData: Pointer): Integer; stdcall;
begin
  if nEvent = REPAIR_EVENT_DONE then
    g_bDone := True;
  Result := 0;
end;

var
  strSrc, strDst: UnicodeString;
  hJob: PELLICOR_HANDLE;
  nCode: Integer;
begin
  if ParamCount <> 2 then
  begin
    WriteLn(ErrOutput, 'usage: RepairExample SOURCE.VOB TARGET.VOB');
    Halt(2);
  end;
  strSrc := UnicodeString(ParamStr(1));
  strDst := UnicodeString(ParamStr(2));
  hJob := Pellicor_Init(PWideChar(strSrc), PWideChar(strDst));
  if hJob = nil then
  begin
    WriteLn(ErrOutput, 'out of memory');
    Halt(1);
  end;
  SetProcPercRange(hJob, 0, 100);
  SetCallback(hJob, OnEvent, nil);
  StartRepair(hJob);
  { A run that fails before its copy sends no event: watch the code too. }
  while not g_bDone and (GetRetCode(hJob) >= 0) do
    Sleep(50);
  StopRepair(hJob); { waits until the worker has closed both files }
  nCode := GetRetCode(hJob);
  Pellicor_Uninit(hJob);
  WriteLn(ErrOutput, PellicorRetCodeName(nCode));
  if nCode = REPAIR_OK then
    Halt(0);
  Halt(1);
end.
