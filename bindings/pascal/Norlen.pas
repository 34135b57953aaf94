{ Pascal/Delphi binding of Norlen: the exports, the layouts as packed records, and a small
  client that owns a message-only window and its message loop.

  Delphi syntax; Free Pascal compiles it in mode Delphi. On 32-bit Windows every export is
  stdcall, and so are the window calls of user32.dll; on 64-bit Linux there is one calling
  convention, and the window calls come from the emulation libwin32msg.so.

  Widths follow norlen.h on each platform: a cookie is C `unsigned long` (TNorlenCookie: 4 bytes
  on Windows, 8 on 64-bit Linux), a C `long` is TCLong; the counters are 64-bit everywhere.
  Norlen.dll is a 32-bit DLL: build the client for Win32.

  A VCL program already runs a message loop: give QZMInit a hidden window of its own, for
  example AllocateHWnd(Method) from the Classes unit, instead of TNorlenClient's window. }
unit Norlen;

{$IFDEF FPC}
  {$MODE DELPHI}
{$ENDIF}

interface

const
{$IFDEF MSWINDOWS}
  NorlenLib = 'Norlen.dll';
  User32Lib = 'user32.dll';
  Kernel32Lib = 'kernel32.dll';
{$ELSE}
  NorlenLib = 'norlen';
  User32Lib = 'win32msg';
  Kernel32Lib = 'win32msg';
{$ENDIF}

  WM_USER = $0400;
  WM_QZNOTIFY = WM_USER + 120;    { wParam = kind, lParam = ring slot (kind 10: text id) }
  WM_QZREQNOTIFY = WM_USER + 140; { wParam = completion value, lParam = cookie }
  WM_QUIT = $0012;
  PM_REMOVE = $0001;
  HWND_MESSAGE = -3;

  NORLEN_KIND_TEXT_VALUES = 0;
  NORLEN_KIND_KEY_VALUE_1 = 1;
  NORLEN_KIND_KEY_VALUE_2 = 2;
  NORLEN_KIND_KEY_VALUES = 3;
  NORLEN_KIND_KEY_VALUE_4 = 4;
  NORLEN_KIND_KEY_TEXT_5 = 5;
  NORLEN_KIND_KEY_TEXT_8 = 8;
  NORLEN_KIND_SHORT_TEXT = 9;
  NORLEN_KIND_TEXT = 10;
  NORLEN_RING_CAPACITY = 1024;
  NORLEN_PAYLOAD_CAPACITY = 384;
  NORLEN_MAX_TEXTS = 4096;

type
{$IFDEF MSWINDOWS}
  TCLong = Longint;     { C long and unsigned long are 32 bits on Windows }
  TCULong = LongWord;
{$ELSE}
  TCLong = NativeInt;   { ... and pointer-wide on 64-bit Linux }
  TCULong = NativeUInt;
{$ENDIF}
  PCLong = ^TCLong;
  TNorlenCookie = TCULong;
  PNorlenCookie = ^TNorlenCookie;
  TNorlenHWnd = NativeUInt;
  TNorlenWParam = NativeUInt;
  TNorlenLParam = NativeInt;
  TNorlenLResult = NativeInt;

  { Records, packed, little-endian. A text field of width W holds at most W-1 bytes. }
  TNotifyRecord = packed record
    Kind: Int32;
    Payload: array[0..383] of Byte;
    Length: UInt32;
  end;

  TNotifyTextValues = packed record { kind 0 }
    Text: array[0..255] of AnsiChar;
    Key: array[0..16] of AnsiChar;
    Reserved: array[0..2] of Byte;
    Value1: Int32;
    Value2: Int32;
  end;

  TNotifyKeyValue = packed record { kinds 1, 2, 4 }
    Id: array[0..8] of AnsiChar;
    Key: array[0..16] of AnsiChar;
    Reserved: array[0..1] of Byte;
    Value: Int32;
  end;

  TNotifyKeyValues = packed record { kind 3 }
    Id: array[0..8] of AnsiChar;
    Key: array[0..16] of AnsiChar;
    Reserved: array[0..1] of Byte;
    Value1: Int32;
    Value2: Int32;
  end;

  TNotifyKeyText = packed record { kinds 5, 8 }
    Id: array[0..8] of AnsiChar;
    Key: array[0..16] of AnsiChar;
    Text: array[0..255] of AnsiChar;
  end;

  TNotifyKeyShortText = packed record { kind 9 }
    Id: array[0..8] of AnsiChar;
    Key: array[0..16] of AnsiChar;
    ShortText: array[0..32] of AnsiChar;
    Reserved: array[0..0] of Byte;
    Value: Int32;
  end;

  TMSGParamQuery = packed record
    BID: array[0..8] of AnsiChar;
    Key: array[0..18] of AnsiChar;
    TradeDate: Int32;
    ResetSeed: Int32;
    RecCount: Int32;
  end;
  PMSGParamQuery = ^TMSGParamQuery;

  TNorlenQueryInfo = packed record
    cbSize: UInt32;
    Value: Int32;
    RecCount: Int32;
    Count: Int32;
    RecSize: Int32;
    Rebuild: AnsiChar;
    Reserved: array[0..2] of Byte;
    Head: array[0..27] of Byte;
  end;
  PNorlenQueryInfo = ^TNorlenQueryInfo;

  { Not packed in C, but every field already sits at a multiple of its width. }
  TNorlenStats = packed record
    cbSize: UInt32;
    Reserved: UInt32;
    Recorded: array[0..10] of UInt64;
    KeepAlives: UInt64;
    Posted: UInt64;
    PostsFailed: UInt64;
    OverwrittenUnread: UInt64;
    PullsRefused: UInt64;
    TextsStored: UInt64;
    TextsTaken: UInt64;
    TextsEvicted: UInt64;
    QueriesSent: UInt64;
    CompletionsAccepted: UInt64;
    CompletionsIgnored: UInt64;
    CompletionsFailed: UInt64;
    ResultsStored: UInt64;
    ResultsPurged: UInt64;
    SinkRegistrations: UInt64;
  end;
  PNorlenStats = ^TNorlenStats;

  { The messaging library's snapshot header, laid out as the stand-in gives it. }
  TMsgHeader = packed record
    Id: array[0..8] of AnsiChar;
    Key: array[0..16] of AnsiChar;
    Reserved: array[0..1] of Byte;
    Count: Int32;
    ResetSeed: Int32;
    RecSize: Int32;
    LastValue: Int32;
    UpdateSeq: Int32;
  end;
  PMsgHeader = ^TMsgHeader;

  { The window structures, laid out as C lays them out (not packed). }
  TNorlenWndProc = function(hWnd: TNorlenHWnd; Msg: UInt32; wParam: TNorlenWParam;
    lParam: TNorlenLParam): TNorlenLResult; stdcall;

  TNorlenPoint = record
    x: Int32;
    y: Int32;
  end;

  TNorlenMsg = record
    hwnd: TNorlenHWnd;
    message: UInt32;
    wParam: TNorlenWParam;
    lParam: TNorlenLParam;
    time: UInt32;
    pt: TNorlenPoint;
  end;

  TNorlenWndClassA = record
    style: UInt32;
    lpfnWndProc: TNorlenWndProc;
    cbClsExtra: Int32;
    cbWndExtra: Int32;
    hInstance: NativeUInt;
    hIcon: NativeUInt;
    hCursor: NativeUInt;
    hbrBackground: NativeUInt;
    lpszMenuName: PAnsiChar;
    lpszClassName: PAnsiChar;
  end;

{ The exports, one for one with norlen.h. }
function QZMInit(hWnd: TNorlenHWnd; nInitParam: Int32; pszInitText, pszInitText2: PAnsiChar): Int32; stdcall; external NorlenLib;
procedure QZMFini; stdcall; external NorlenLib;
procedure QZMCheckConnect; stdcall; external NorlenLib;
procedure QZMGetNotify(nSlot: Int32; pBuffer: PByte; pKind: PInteger); stdcall; external NorlenLib;
function QZMGetTextLength(nId: Int32): Int32; stdcall; external NorlenLib;
function QZMTakeText(nId: Int32; pBuffer: PByte; nBufferSize: Int32): Int32; stdcall; external NorlenLib;
function QZMsgConnect(pszID: PAnsiChar; nMode: Int32): Int32; stdcall; external NorlenLib;
procedure QZMsgDisconnect(pszID: PAnsiChar); stdcall; external NorlenLib;
function QZAddMsg(pszID, pszKey: PAnsiChar; nMode: Int32): Int32; stdcall; external NorlenLib;
procedure QZRemoveMsg(pszID, pszKey: PAnsiChar); stdcall; external NorlenLib;
procedure QZMsgClearBuffer(pszID, pszKey: PAnsiChar); stdcall; external NorlenLib;
procedure QZMsgUpdateData(pszID, pszKey: PAnsiChar); stdcall; external NorlenLib;
function QZGetMsgSymbol(pszID, pszKey: PAnsiChar): Pointer; stdcall; external NorlenLib;
procedure QZReleaseMsgSymbol(hSymbol: Pointer); stdcall; external NorlenLib;
function QZGetMsgSymbolCount(hSymbol: Pointer): TCLong; stdcall; external NorlenLib;
function QZGetMsgSymbolResetSeed(hSymbol: Pointer): TCLong; stdcall; external NorlenLib;
function QZGetMsgSymbolHeader(hSymbol: Pointer; pHeader: PMsgHeader): Int32; stdcall; external NorlenLib;
{ Returns the records returned from lArg1 (first) on, at most lArg2; plOut^ is their size. }
function QZGetMsgSymbolData(hSymbol: Pointer; ppData: PPointer; plOut: PCLong; lArg1, lArg2: TCLong): TCLong; stdcall; external NorlenLib;
function QZMQuery(param: PMSGParamQuery; cookie: PNorlenCookie): Int32; stdcall; external NorlenLib;
function QZMCancel(cookie: TNorlenCookie): Int32; stdcall; external NorlenLib;
function QZMGetInterfaceQuery(cookie: TNorlenCookie; ppData: PPointer): Int32; stdcall; external NorlenLib;
function QZMRelease(cookie: TNorlenCookie): Int32; stdcall; external NorlenLib;
function QZMGetStats(pStats: PNorlenStats; nSize: Int32): Int32; stdcall; external NorlenLib;
function QZMGetQueryInfo(cookie: TNorlenCookie; pInfo: PNorlenQueryInfo; nSize: Int32): Int32; stdcall; external NorlenLib;
function QZMGetQueryRecords(cookie: TNorlenCookie; pBuffer: PByte; nSize: Int32): Int32; stdcall; external NorlenLib;

{ The window calls a client needs, under names of their own so that they do not clash with the
  Windows unit's. }
function NlRegisterClassA(const WndClass: TNorlenWndClassA): Word; stdcall; external User32Lib name 'RegisterClassA';
function NlUnregisterClassA(lpClassName: PAnsiChar; hInstance: NativeUInt): Int32; stdcall; external User32Lib name 'UnregisterClassA';
function NlCreateWindowExA(dwExStyle: UInt32; lpClassName, lpWindowName: PAnsiChar; dwStyle: UInt32;
  X, Y, nWidth, nHeight: Int32; hWndParent: TNorlenHWnd; hMenu, hInstance: NativeUInt;
  lpParam: Pointer): TNorlenHWnd; stdcall; external User32Lib name 'CreateWindowExA';
function NlDestroyWindow(hWnd: TNorlenHWnd): Int32; stdcall; external User32Lib name 'DestroyWindow';
function NlDefWindowProcA(hWnd: TNorlenHWnd; Msg: UInt32; wParam: TNorlenWParam; lParam: TNorlenLParam): TNorlenLResult; stdcall; external User32Lib name 'DefWindowProcA';
function NlPeekMessageA(var Msg: TNorlenMsg; hWnd: TNorlenHWnd; wMsgFilterMin, wMsgFilterMax, wRemoveMsg: UInt32): Int32; stdcall; external User32Lib name 'PeekMessageA';
function NlTranslateMessage(const Msg: TNorlenMsg): Int32; stdcall; external User32Lib name 'TranslateMessage';
function NlDispatchMessageA(const Msg: TNorlenMsg): TNorlenLResult; stdcall; external User32Lib name 'DispatchMessageA';
function NlMsgWaitForMultipleObjects(nCount: UInt32; pHandles: Pointer; bWaitAll: Int32; dwMilliseconds, dwWakeMask: UInt32): UInt32; stdcall; external User32Lib name 'MsgWaitForMultipleObjects';
function NlGetTickCount: UInt32; stdcall; external Kernel32Lib name 'GetTickCount';
function NlGetModuleHandleA(lpModuleName: PAnsiChar): NativeUInt; stdcall; external Kernel32Lib name 'GetModuleHandleA';

{ Bytes that QZMGetNotify copies for a kind (NORLEN_PAYLOAD_LENGTH); 0 for kind 10 and numbers
  that are no kind. }
function NorlenPayloadLength(Kind: Integer): Integer;
{ A text field up to its first zero byte. }
function FieldText(const Field; Width: Integer): AnsiString;

type
  TNorlenBytes = array of Byte;

  { One WM_QZNOTIFY, decoded by the kind that the pull returned. Kind 0 has no Id; kind 10 is
    a text of its own (Data holds its bytes, zero bytes included; HasData false when it was
    gone). }
  TNorlenNotification = record
    Kind, Slot: Integer;
    Id, Key, Text: AnsiString;
    Values: array of Int32;
    Data: TNorlenBytes;
    HasData: Boolean;
  end;

  { A query's answer, copied out of the library. Records holds Count records of RecSize bytes,
    back to back. }
  TNorlenAnswer = record
    Cookie: LongWord;
    Value, RecCount, Count, RecSize: Integer;
    Rebuild: AnsiChar;
    Head: array[0..27] of Byte;
    Records: TNorlenBytes;
  end;

  TNorlenNotifyEvent = procedure(const N: TNorlenNotification) of object;
  TNorlenAnswerEvent = procedure(const A: TNorlenAnswer) of object;

  { Starts the library on a message-only window of the calling thread; Free stops it
    (QZMFini). Every call, and Pump, must happen on that thread. Only one client at a time:
    the library serves one start. Records are pulled and texts taken as soon as their message
    is dispatched; answers are read and released on theirs unless AutoRelease is false. }
  TNorlenClient = class
  private
    FWnd: TNorlenHWnd;
    FClassName: AnsiString;
    FNextCheck: UInt32;
    procedure HandleMessage(Msg: UInt32; wParam: TNorlenWParam; lParam: TNorlenLParam);
    procedure DestroyTheWindow;
  public
    OnNotify: TNorlenNotifyEvent;
    OnAnswer: TNorlenAnswerEvent;
    AutoRelease: Boolean;
    CheckIntervalMs: UInt32;
    constructor Create(const Name: AnsiString);
    destructor Destroy; override;
    function Add(const Id, Key: AnsiString; Mode: Integer = 0): Boolean;
    procedure Remove(const Id, Key: AnsiString);
    { Sends a query and returns its cookie (a 32-bit number); 0 when the library refused it. }
    function Query(const BID, Key: AnsiString; TradeDate, ResetSeed, RecCount: Integer): LongWord;
    function Cancel(Cookie: LongWord): Boolean;
    function Release(Cookie: LongWord): Boolean;
    { The answer once it has arrived and until it is released. }
    function GetAnswer(Cookie: LongWord; out A: TNorlenAnswer): Boolean;
    function TakeText(Id: Integer; out Data: TNorlenBytes): Boolean;
    function Stats(out S: TNorlenStats): Boolean;
    { Runs the message loop for Ms milliseconds (0: only what is queued). }
    procedure Pump(Ms: UInt32);
    property Window: TNorlenHWnd read FWnd;
  end;

implementation

uses
  SysUtils;

var
  CurrentClient: TNorlenClient = nil;
  ClassNumber: Integer = 0;

function NorlenPayloadLength(Kind: Integer): Integer;
begin
  case Kind of
    0: Result := SizeOf(TNotifyTextValues);
    1, 2, 4: Result := SizeOf(TNotifyKeyValue);
    3: Result := SizeOf(TNotifyKeyValues);
    5, 8: Result := SizeOf(TNotifyKeyText);
    9: Result := SizeOf(TNotifyKeyShortText);
  else
    Result := 0;
  end;
end;

function FieldText(const Field; Width: Integer): AnsiString;
var
  P: PAnsiChar;
  N: Integer;
begin
  P := PAnsiChar(@Field);
  N := 0;
  while (N < Width) and (P[N] <> #0) do Inc(N);
  SetString(Result, P, N);
end;

{ A method cannot be a window procedure: this one hands the message to the one client. }
function ClientWndProc(hWnd: TNorlenHWnd; Msg: UInt32; wParam: TNorlenWParam;
  lParam: TNorlenLParam): TNorlenLResult; stdcall;
begin
  if (CurrentClient <> nil) and ((Msg = WM_QZNOTIFY) or (Msg = WM_QZREQNOTIFY)) then
  begin
    { No exception may pass back into the window library. }
    try
      CurrentClient.HandleMessage(Msg, wParam, lParam);
    except
    end;
    Result := 0;
  end
  else
    Result := NlDefWindowProcA(hWnd, Msg, wParam, lParam);
end;

constructor TNorlenClient.Create(const Name: AnsiString);
var
  Wc: TNorlenWndClassA;
begin
  inherited Create;
  AutoRelease := True;
  CheckIntervalMs := 5000;
  Inc(ClassNumber);
  FClassName := AnsiString('NorlenPascal' + IntToStr(ClassNumber));
  FillChar(Wc, SizeOf(Wc), 0);
  Wc.lpfnWndProc := ClientWndProc;
  Wc.hInstance := NlGetModuleHandleA(nil);
  Wc.lpszClassName := PAnsiChar(FClassName);
  if NlRegisterClassA(Wc) = 0 then
    raise Exception.Create('RegisterClassA failed');
  FWnd := NlCreateWindowExA(0, PAnsiChar(FClassName), '', 0, 0, 0, 0, 0,
    TNorlenHWnd(NativeInt(HWND_MESSAGE)), 0, Wc.hInstance, nil);
  if FWnd = 0 then
  begin
    NlUnregisterClassA(PAnsiChar(FClassName), Wc.hInstance);
    raise Exception.Create('CreateWindowExA failed');
  end;
  CurrentClient := Self;
  if QZMInit(FWnd, 0, PAnsiChar(Name), nil) <> 1 then
  begin
    QZMFini; { a failed start may leave a messaging client behind }
    DestroyTheWindow;
    raise Exception.Create('QZMInit failed');
  end;
  FNextCheck := NlGetTickCount + CheckIntervalMs;
end;

destructor TNorlenClient.Destroy;
begin
  if FWnd <> 0 then
  begin
    QZMFini;
    DestroyTheWindow;
  end;
  if CurrentClient = Self then CurrentClient := nil;
  inherited Destroy;
end;

procedure TNorlenClient.DestroyTheWindow;
var
  M: TNorlenMsg;
begin
  while NlPeekMessageA(M, FWnd, 0, 0, PM_REMOVE) <> 0 do ;
  NlDestroyWindow(FWnd);
  NlUnregisterClassA(PAnsiChar(FClassName), NlGetModuleHandleA(nil));
  FWnd := 0;
end;

function TNorlenClient.Add(const Id, Key: AnsiString; Mode: Integer): Boolean;
begin
  Result := QZAddMsg(PAnsiChar(Id), PAnsiChar(Key), Mode) = 1;
end;

procedure TNorlenClient.Remove(const Id, Key: AnsiString);
begin
  QZRemoveMsg(PAnsiChar(Id), PAnsiChar(Key));
end;

function TNorlenClient.Query(const BID, Key: AnsiString; TradeDate, ResetSeed,
  RecCount: Integer): LongWord;
var
  Q: TMSGParamQuery;
  Cookie: TNorlenCookie;
begin
  Result := 0;
  if (Length(BID) > 8) or (Length(Key) > 18) then Exit;
  FillChar(Q, SizeOf(Q), 0);
  if BID <> '' then Move(BID[1], Q.BID, Length(BID));
  if Key <> '' then Move(Key[1], Q.Key, Length(Key));
  Q.TradeDate := TradeDate;
  Q.ResetSeed := ResetSeed;
  Q.RecCount := RecCount;
  Cookie := 0;
  if QZMQuery(@Q, @Cookie) = 1 then Result := LongWord(Cookie);
end;

function TNorlenClient.Cancel(Cookie: LongWord): Boolean;
begin
  Result := QZMCancel(Cookie) = 1;
end;

function TNorlenClient.Release(Cookie: LongWord): Boolean;
begin
  Result := QZMRelease(Cookie) = 1;
end;

function TNorlenClient.GetAnswer(Cookie: LongWord; out A: TNorlenAnswer): Boolean;
var
  Info: TNorlenQueryInfo;
  Size: Integer;
begin
  Result := False;
  A.Records := nil;
  if QZMGetQueryInfo(Cookie, @Info, SizeOf(Info)) <> 1 then Exit;
  Size := Info.RecSize * Info.Count;
  SetLength(A.Records, Size);
  if QZMGetQueryRecords(Cookie, PByte(A.Records), Size) <> 1 then Exit;
  A.Cookie := Cookie;
  A.Value := Info.Value;
  A.RecCount := Info.RecCount;
  A.Count := Info.Count;
  A.RecSize := Info.RecSize;
  A.Rebuild := Info.Rebuild;
  Move(Info.Head, A.Head, SizeOf(A.Head));
  Result := True;
end;

function TNorlenClient.TakeText(Id: Integer; out Data: TNorlenBytes): Boolean;
var
  Len: Integer;
begin
  Len := QZMGetTextLength(Id);
  SetLength(Data, Len);
  Result := QZMTakeText(Id, PByte(Data), Len) = 1;
  if not Result then Data := nil;
end;

function TNorlenClient.Stats(out S: TNorlenStats): Boolean;
begin
  FillChar(S, SizeOf(S), 0);
  S.cbSize := SizeOf(S);
  Result := QZMGetStats(@S, SizeOf(S)) = 1;
end;

procedure TNorlenClient.HandleMessage(Msg: UInt32; wParam: TNorlenWParam; lParam: TNorlenLParam);
var
  N: TNorlenNotification;
  A: TNorlenAnswer;
  Buffer: array[0..NORLEN_PAYLOAD_CAPACITY - 1] of Byte;
  Kind: Integer;
  TV: TNotifyTextValues absolute Buffer;
  KV: TNotifyKeyValue absolute Buffer;
  KVs: TNotifyKeyValues absolute Buffer;
  KT: TNotifyKeyText absolute Buffer;
  KS: TNotifyKeyShortText absolute Buffer;
begin
  if Msg = WM_QZREQNOTIFY then
  begin
    if GetAnswer(LongWord(lParam), A) then { a cookie is 32 bits; lParam is signed }
    begin
      if AutoRelease then Release(A.Cookie);
      if Assigned(OnAnswer) then OnAnswer(A);
    end;
    Exit;
  end;
  N.Slot := Integer(lParam);
  N.Id := '';
  N.Key := '';
  N.Text := '';
  N.Values := nil;
  N.Data := nil;
  N.HasData := False;
  if wParam = NORLEN_KIND_TEXT then
  begin
    N.Kind := NORLEN_KIND_TEXT;
    N.HasData := TakeText(N.Slot, N.Data);
    if N.HasData and (Length(N.Data) > 0) then SetString(N.Text, PAnsiChar(@N.Data[0]), Length(N.Data));
  end
  else
  begin
    Kind := -1;
    QZMGetNotify(N.Slot, @Buffer[0], @Kind); { decode by the kind pulled: the slot may hold a newer record }
    N.Kind := Kind;
    case Kind of
      0: begin
           N.Key := FieldText(TV.Key, SizeOf(TV.Key)); N.Text := FieldText(TV.Text, SizeOf(TV.Text));
           SetLength(N.Values, 2); N.Values[0] := TV.Value1; N.Values[1] := TV.Value2;
         end;
      1, 2, 4: begin
           N.Id := FieldText(KV.Id, SizeOf(KV.Id)); N.Key := FieldText(KV.Key, SizeOf(KV.Key));
           SetLength(N.Values, 1); N.Values[0] := KV.Value;
         end;
      3: begin
           N.Id := FieldText(KVs.Id, SizeOf(KVs.Id)); N.Key := FieldText(KVs.Key, SizeOf(KVs.Key));
           SetLength(N.Values, 2); N.Values[0] := KVs.Value1; N.Values[1] := KVs.Value2;
         end;
      5, 8: begin
           N.Id := FieldText(KT.Id, SizeOf(KT.Id)); N.Key := FieldText(KT.Key, SizeOf(KT.Key));
           N.Text := FieldText(KT.Text, SizeOf(KT.Text));
         end;
      9: begin
           N.Id := FieldText(KS.Id, SizeOf(KS.Id)); N.Key := FieldText(KS.Key, SizeOf(KS.Key));
           N.Text := FieldText(KS.ShortText, SizeOf(KS.ShortText));
           SetLength(N.Values, 1); N.Values[0] := KS.Value;
         end;
    end;
  end;
  if Assigned(OnNotify) then OnNotify(N);
end;

procedure TNorlenClient.Pump(Ms: UInt32);
const
  QS_ALLINPUT = $04FF;
var
  M: TNorlenMsg;
  Start, Now: UInt32;
begin
  Start := NlGetTickCount;
  while True do
  begin
    Now := NlGetTickCount;
    if Integer(Now - FNextCheck) >= 0 then
    begin
      QZMCheckConnect;
      FNextCheck := Now + CheckIntervalMs;
    end;
    if NlPeekMessageA(M, 0, 0, 0, PM_REMOVE) <> 0 then
    begin
      if M.message = WM_QUIT then Exit;
      NlTranslateMessage(M);
      NlDispatchMessageA(M);
      Continue;
    end;
    if Now - Start >= Ms then Exit;
    NlMsgWaitForMultipleObjects(0, nil, 0, Ms - (Now - Start), QS_ALLINPUT);
  end;
end;

end.
