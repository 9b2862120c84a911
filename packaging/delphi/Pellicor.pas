// SPDX-License-Identifier: Zlib
{ Pellicor.dll for Delphi and Free Pascal: the eight functions, the
  constants and the callback type of pellicor.h, each with the contract
  written at its prototype there.

  Pellicor.dll is 32-bit: build the host for Win32. Every function and the
  callback are stdcall; paths are NUL-terminated UTF-16 (PWideChar, as
  PWideChar(UnicodeString(Path)) gives); the functions that return
  PELLICOR_BOOL return one byte (ByteBool). The callback is called on the
  job's worker thread: it must not call StartRepair, StopRepair or
  Pellicor_Uninit for its own job, which wait for that thread, and should
  touch no VCL or LCL object.

  Elsewhere the unit binds the same functions of libpellicor. }
unit Pellicor;

{$IFDEF FPC}
{$MODE DELPHI}
{$ENDIF}

interface

const
{$IFDEF MSWINDOWS}
  PellicorLib = 'Pellicor.dll';
{$ELSE}
  PellicorLib = 'pellicor';
{$ENDIF}

  PELLICOR_VERSION_MAJOR = 1;
  PELLICOR_VERSION_MINOR = 0;
  PELLICOR_VERSION_PATCH = 0;

  { Events sent to the callback, always on the job's worker thread. }
  REPAIR_EVENT_PROGRESS = 0; { value: the progress just computed }
  REPAIR_EVENT_DONE = 1;     { value: the high end of the range }

  { Result codes: 0 is success, every error is negative. }
  REPAIR_OK = 0;
  REPAIR_E_NO_PATH = Integer($80000002);
  REPAIR_E_OPEN_SOURCE = Integer($80000004);
  REPAIR_E_OPEN_TARGET = Integer($80000008);
  REPAIR_E_NO_CELL = Integer($80000010);
  REPAIR_E_ABORTED = Integer($80000020);
  REPAIR_E_WRITE_TARGET = Integer($80000040);
  REPAIR_E_READ_SOURCE = Integer($80000080);

type
  PELLICOR_HANDLE = Pointer;
  PELLICOR_BOOL = ByteBool;
  { Five 32-bit stack words on Win32: the event, the value's low and high
    halves, a reserved 0 and the user value. }
  TRepairCallback = function(nEvent: Cardinal; llValue: Int64; nReserved: Cardinal;
    pUserData: Pointer): Integer; stdcall;

function Pellicor_Init(pszSrcPath, pszDstPath: PWideChar): PELLICOR_HANDLE; stdcall;
  external PellicorLib name 'Pellicor_Init';
function Pellicor_Uninit(hJob: PELLICOR_HANDLE): PELLICOR_BOOL; stdcall;
  external PellicorLib name 'Pellicor_Uninit';
function StartRepair(hJob: PELLICOR_HANDLE): PELLICOR_BOOL; stdcall;
  external PellicorLib name 'StartRepair';
function StopRepair(hJob: PELLICOR_HANDLE): PELLICOR_BOOL; stdcall;
  external PellicorLib name 'StopRepair';
function SetProcPercRange(hJob: PELLICOR_HANDLE; nLow, nHigh: Integer): PELLICOR_BOOL; stdcall;
  external PellicorLib name 'SetProcPercRange';
function GetProcPercValue(hJob: PELLICOR_HANDLE): Integer; stdcall;
  external PellicorLib name 'GetProcPercValue';
function GetRetCode(hJob: PELLICOR_HANDLE): Integer; stdcall;
  external PellicorLib name 'GetRetCode';
procedure SetCallback(hJob: PELLICOR_HANDLE; pfnCallback: TRepairCallback; pUserData: Pointer); stdcall;
  external PellicorLib name 'SetCallback';

{ The name of a result code, for messages. }
function PellicorRetCodeName(nCode: Integer): string;

implementation

function PellicorRetCodeName(nCode: Integer): string;
begin
  case nCode of
    REPAIR_OK: Result := 'REPAIR_OK';
    REPAIR_E_NO_PATH: Result := 'REPAIR_E_NO_PATH';
    REPAIR_E_OPEN_SOURCE: Result := 'REPAIR_E_OPEN_SOURCE';
    REPAIR_E_OPEN_TARGET: Result := 'REPAIR_E_OPEN_TARGET';
    REPAIR_E_NO_CELL: Result := 'REPAIR_E_NO_CELL';
    REPAIR_E_ABORTED: Result := 'REPAIR_E_ABORTED';
    REPAIR_E_WRITE_TARGET: Result := 'REPAIR_E_WRITE_TARGET';
    REPAIR_E_READ_SOURCE: Result := 'REPAIR_E_READ_SOURCE';
  else
    Result := 'unknown result code';
  end;
end;

end.
