{ Tests of the Pascal binding against the Linux library on the simulator. The program writes
  the layout table of its own declarations in the format of norlen_layouts and compares it,
  line for line, with the one that norlen.h gives the C compiler (NORLEN_LAYOUTS); then it runs
  a client. Every failed check is printed and the run ends with 1. }
program NorlenTest;

{$IFDEF FPC}
  {$MODE DELPHI}
{$ENDIF}

uses
  SysUtils, Classes, Norlen;

const
  PlexomLib = 'plexom';

procedure PlexomSim_Reset; stdcall; external PlexomLib;
procedure PlexomSim_SetStatus(op: PAnsiChar; status: TCLong); stdcall; external PlexomLib;
procedure PlexomSim_SetAutoAnswer(on_: Int32); stdcall; external PlexomLib;
function PlexomSim_Notify(slot: Int32; t1: PAnsiChar; n1: Int32; t2: PAnsiChar; n2: Int32;
  t3: PAnsiChar; n3: Int32; i1, i2: TCLong): TCLong; stdcall; external PlexomLib;
function PlexomSim_Complete(cookie: TCULong; status, value: TCLong; data: PByte;
  length: TCULong): TCLong; stdcall; external PlexomLib;

var
  Failures: Integer = 0;
  CaseName: string = '';
  Ours: TStringList;

procedure Check(Ok: Boolean; const What: string);
begin
  if Ok then Exit;
  Inc(Failures);
  WriteLn('FAILED ', CaseName, ': ', What);
end;

procedure Equal(const Expected, Actual, What: string); overload;
begin
  Check(Expected = Actual, What + ': expected ' + Expected + ', got ' + Actual);
end;

procedure Equal(Expected, Actual: Int64; const What: string); overload;
begin
  Equal(IntToStr(Expected), IntToStr(Actual), What);
end;

{ ---- the layout table of our own declarations ---- }

procedure S(const Name: string; Size: Integer);
begin
  Ours.Add(Format('struct %s %d', [Name, Size]));
end;

procedure F(const Struct, Field: string; Base, Addr: Pointer; Width: Integer);
begin
  Ours.Add(Format('field %s %s %d %d', [Struct, Field, PtrUInt(Addr) - PtrUInt(Base), Width]));
end;

procedure C(const Name: string; Value: Int64);
begin
  Ours.Add(Format('const %s %d', [Name, Value]));
end;

procedure W(const Name: string; Width: Integer);
begin
  Ours.Add(Format('ctype %s %d', [Name, Width]));
end;

procedure OurTable;
var
  R: TNotifyRecord; TV: TNotifyTextValues; KV: TNotifyKeyValue; KVs: TNotifyKeyValues;
  KT: TNotifyKeyText; KS: TNotifyKeyShortText; Q: TMSGParamQuery; I: TNorlenQueryInfo;
  St: TNorlenStats; H: TMsgHeader; M: TNorlenMsg; Wc: TNorlenWndClassA;
  K: Integer;
begin
  S('NotifyRecord', SizeOf(R));
  F('NotifyRecord', 'Kind', @R, @R.Kind, SizeOf(R.Kind));
  F('NotifyRecord', 'Payload', @R, @R.Payload, SizeOf(R.Payload));
  F('NotifyRecord', 'Length', @R, @R.Length, SizeOf(R.Length));
  S('NotifyTextValues', SizeOf(TV));
  F('NotifyTextValues', 'Text', @TV, @TV.Text, SizeOf(TV.Text));
  F('NotifyTextValues', 'Key', @TV, @TV.Key, SizeOf(TV.Key));
  F('NotifyTextValues', 'Reserved', @TV, @TV.Reserved, SizeOf(TV.Reserved));
  F('NotifyTextValues', 'Value1', @TV, @TV.Value1, SizeOf(TV.Value1));
  F('NotifyTextValues', 'Value2', @TV, @TV.Value2, SizeOf(TV.Value2));
  S('NotifyKeyValue', SizeOf(KV));
  F('NotifyKeyValue', 'Id', @KV, @KV.Id, SizeOf(KV.Id));
  F('NotifyKeyValue', 'Key', @KV, @KV.Key, SizeOf(KV.Key));
  F('NotifyKeyValue', 'Reserved', @KV, @KV.Reserved, SizeOf(KV.Reserved));
  F('NotifyKeyValue', 'Value', @KV, @KV.Value, SizeOf(KV.Value));
  S('NotifyKeyValues', SizeOf(KVs));
  F('NotifyKeyValues', 'Id', @KVs, @KVs.Id, SizeOf(KVs.Id));
  F('NotifyKeyValues', 'Key', @KVs, @KVs.Key, SizeOf(KVs.Key));
  F('NotifyKeyValues', 'Reserved', @KVs, @KVs.Reserved, SizeOf(KVs.Reserved));
  F('NotifyKeyValues', 'Value1', @KVs, @KVs.Value1, SizeOf(KVs.Value1));
  F('NotifyKeyValues', 'Value2', @KVs, @KVs.Value2, SizeOf(KVs.Value2));
  S('NotifyKeyText', SizeOf(KT));
  F('NotifyKeyText', 'Id', @KT, @KT.Id, SizeOf(KT.Id));
  F('NotifyKeyText', 'Key', @KT, @KT.Key, SizeOf(KT.Key));
  F('NotifyKeyText', 'Text', @KT, @KT.Text, SizeOf(KT.Text));
  S('NotifyKeyShortText', SizeOf(KS));
  F('NotifyKeyShortText', 'Id', @KS, @KS.Id, SizeOf(KS.Id));
  F('NotifyKeyShortText', 'Key', @KS, @KS.Key, SizeOf(KS.Key));
  F('NotifyKeyShortText', 'ShortText', @KS, @KS.ShortText, SizeOf(KS.ShortText));
  F('NotifyKeyShortText', 'Reserved', @KS, @KS.Reserved, SizeOf(KS.Reserved));
  F('NotifyKeyShortText', 'Value', @KS, @KS.Value, SizeOf(KS.Value));
  S('MSGParamQuery', SizeOf(Q));
  F('MSGParamQuery', 'BID', @Q, @Q.BID, SizeOf(Q.BID));
  F('MSGParamQuery', 'Key', @Q, @Q.Key, SizeOf(Q.Key));
  F('MSGParamQuery', 'TradeDate', @Q, @Q.TradeDate, SizeOf(Q.TradeDate));
  F('MSGParamQuery', 'ResetSeed', @Q, @Q.ResetSeed, SizeOf(Q.ResetSeed));
  F('MSGParamQuery', 'RecCount', @Q, @Q.RecCount, SizeOf(Q.RecCount));
  S('NorlenQueryInfo', SizeOf(I));
  F('NorlenQueryInfo', 'cbSize', @I, @I.cbSize, SizeOf(I.cbSize));
  F('NorlenQueryInfo', 'Value', @I, @I.Value, SizeOf(I.Value));
  F('NorlenQueryInfo', 'RecCount', @I, @I.RecCount, SizeOf(I.RecCount));
  F('NorlenQueryInfo', 'Count', @I, @I.Count, SizeOf(I.Count));
  F('NorlenQueryInfo', 'RecSize', @I, @I.RecSize, SizeOf(I.RecSize));
  F('NorlenQueryInfo', 'Rebuild', @I, @I.Rebuild, SizeOf(I.Rebuild));
  F('NorlenQueryInfo', 'Reserved', @I, @I.Reserved, SizeOf(I.Reserved));
  F('NorlenQueryInfo', 'Head', @I, @I.Head, SizeOf(I.Head));
  S('NorlenStats', SizeOf(St));
  F('NorlenStats', 'cbSize', @St, @St.cbSize, SizeOf(St.cbSize));
  F('NorlenStats', 'Reserved', @St, @St.Reserved, SizeOf(St.Reserved));
  F('NorlenStats', 'Recorded', @St, @St.Recorded, SizeOf(St.Recorded));
  F('NorlenStats', 'KeepAlives', @St, @St.KeepAlives, SizeOf(St.KeepAlives));
  F('NorlenStats', 'Posted', @St, @St.Posted, SizeOf(St.Posted));
  F('NorlenStats', 'PostsFailed', @St, @St.PostsFailed, SizeOf(St.PostsFailed));
  F('NorlenStats', 'OverwrittenUnread', @St, @St.OverwrittenUnread, SizeOf(St.OverwrittenUnread));
  F('NorlenStats', 'PullsRefused', @St, @St.PullsRefused, SizeOf(St.PullsRefused));
  F('NorlenStats', 'TextsStored', @St, @St.TextsStored, SizeOf(St.TextsStored));
  F('NorlenStats', 'TextsTaken', @St, @St.TextsTaken, SizeOf(St.TextsTaken));
  F('NorlenStats', 'TextsEvicted', @St, @St.TextsEvicted, SizeOf(St.TextsEvicted));
  F('NorlenStats', 'QueriesSent', @St, @St.QueriesSent, SizeOf(St.QueriesSent));
  F('NorlenStats', 'CompletionsAccepted', @St, @St.CompletionsAccepted, SizeOf(St.CompletionsAccepted));
  F('NorlenStats', 'CompletionsIgnored', @St, @St.CompletionsIgnored, SizeOf(St.CompletionsIgnored));
  F('NorlenStats', 'CompletionsFailed', @St, @St.CompletionsFailed, SizeOf(St.CompletionsFailed));
  F('NorlenStats', 'ResultsStored', @St, @St.ResultsStored, SizeOf(St.ResultsStored));
  F('NorlenStats', 'ResultsPurged', @St, @St.ResultsPurged, SizeOf(St.ResultsPurged));
  F('NorlenStats', 'SinkRegistrations', @St, @St.SinkRegistrations, SizeOf(St.SinkRegistrations));
  S('MsgHeader', SizeOf(H));
  F('MsgHeader', 'Id', @H, @H.Id, SizeOf(H.Id));
  F('MsgHeader', 'Key', @H, @H.Key, SizeOf(H.Key));
  F('MsgHeader', 'Reserved', @H, @H.Reserved, SizeOf(H.Reserved));
  F('MsgHeader', 'Count', @H, @H.Count, SizeOf(H.Count));
  F('MsgHeader', 'ResetSeed', @H, @H.ResetSeed, SizeOf(H.ResetSeed));
  F('MsgHeader', 'RecSize', @H, @H.RecSize, SizeOf(H.RecSize));
  F('MsgHeader', 'LastValue', @H, @H.LastValue, SizeOf(H.LastValue));
  F('MsgHeader', 'UpdateSeq', @H, @H.UpdateSeq, SizeOf(H.UpdateSeq));
  S('MSG', SizeOf(M));
  F('MSG', 'hwnd', @M, @M.hwnd, SizeOf(M.hwnd));
  F('MSG', 'message', @M, @M.message, SizeOf(M.message));
  F('MSG', 'wParam', @M, @M.wParam, SizeOf(M.wParam));
  F('MSG', 'lParam', @M, @M.lParam, SizeOf(M.lParam));
  F('MSG', 'time', @M, @M.time, SizeOf(M.time));
  F('MSG', 'pt', @M, @M.pt, SizeOf(M.pt));
  S('WNDCLASSA', SizeOf(Wc));
  F('WNDCLASSA', 'style', @Wc, @Wc.style, SizeOf(Wc.style));
  F('WNDCLASSA', 'lpfnWndProc', @Wc, @@Wc.lpfnWndProc, { @@: the variable, not the function } SizeOf(Wc.lpfnWndProc));
  F('WNDCLASSA', 'cbClsExtra', @Wc, @Wc.cbClsExtra, SizeOf(Wc.cbClsExtra));
  F('WNDCLASSA', 'cbWndExtra', @Wc, @Wc.cbWndExtra, SizeOf(Wc.cbWndExtra));
  F('WNDCLASSA', 'hInstance', @Wc, @Wc.hInstance, SizeOf(Wc.hInstance));
  F('WNDCLASSA', 'hIcon', @Wc, @Wc.hIcon, SizeOf(Wc.hIcon));
  F('WNDCLASSA', 'hCursor', @Wc, @Wc.hCursor, SizeOf(Wc.hCursor));
  F('WNDCLASSA', 'hbrBackground', @Wc, @Wc.hbrBackground, SizeOf(Wc.hbrBackground));
  F('WNDCLASSA', 'lpszMenuName', @Wc, @Wc.lpszMenuName, SizeOf(Wc.lpszMenuName));
  F('WNDCLASSA', 'lpszClassName', @Wc, @Wc.lpszClassName, SizeOf(Wc.lpszClassName));
  for K := -1 to 11 do Ours.Add(Format('kind %d %d', [K, NorlenPayloadLength(K)]));
  C('WM_USER', WM_USER); C('WM_QZNOTIFY', WM_QZNOTIFY); C('WM_QZREQNOTIFY', WM_QZREQNOTIFY);
  C('NORLEN_KIND_TEXT_VALUES', NORLEN_KIND_TEXT_VALUES);
  C('NORLEN_KIND_KEY_VALUE_1', NORLEN_KIND_KEY_VALUE_1);
  C('NORLEN_KIND_KEY_VALUE_2', NORLEN_KIND_KEY_VALUE_2);
  C('NORLEN_KIND_KEY_VALUES', NORLEN_KIND_KEY_VALUES);
  C('NORLEN_KIND_KEY_VALUE_4', NORLEN_KIND_KEY_VALUE_4);
  C('NORLEN_KIND_KEY_TEXT_5', NORLEN_KIND_KEY_TEXT_5);
  C('NORLEN_KIND_KEY_TEXT_8', NORLEN_KIND_KEY_TEXT_8);
  C('NORLEN_KIND_SHORT_TEXT', NORLEN_KIND_SHORT_TEXT);
  C('NORLEN_KIND_TEXT', NORLEN_KIND_TEXT);
  C('NORLEN_RING_CAPACITY', NORLEN_RING_CAPACITY);
  C('NORLEN_PAYLOAD_CAPACITY', NORLEN_PAYLOAD_CAPACITY);
  C('NORLEN_MAX_TEXTS', NORLEN_MAX_TEXTS);
  C('PM_REMOVE', PM_REMOVE); C('WM_QUIT', WM_QUIT); C('HWND_MESSAGE', HWND_MESSAGE);
  W('int', SizeOf(Integer)); W('long', SizeOf(TCLong)); W('unsigned_long', SizeOf(TNorlenCookie));
  W('pointer', SizeOf(Pointer)); W('HWND', SizeOf(TNorlenHWnd)); W('WPARAM', SizeOf(TNorlenWParam));
  W('LPARAM', SizeOf(TNorlenLParam)); W('LRESULT', SizeOf(TNorlenLResult));
  W('UINT', SizeOf(UInt32)); W('DWORD', SizeOf(UInt32));
end;

procedure Layouts(const Path: string);
var
  Theirs: TStringList;
  I: Integer;
begin
  CaseName := 'layouts';
  Theirs := TStringList.Create;
  Ours := TStringList.Create;
  try
    Theirs.LoadFromFile(Path);
    OurTable;
    Theirs.Sort;
    Ours.Sort;
    for I := 0 to Theirs.Count - 1 do
      Check(Ours.IndexOf(Theirs[I]) >= 0, 'the header has "' + Theirs[I] + '"');
    for I := 0 to Ours.Count - 1 do
      Check(Theirs.IndexOf(Ours[I]) >= 0, 'the binding has "' + Ours[I] + '"');
  finally
    Theirs.Free;
    Ours.Free;
  end;
end;

{ ---- the client against the simulator ---- }

type
  TCollector = class
    Notes: array of TNorlenNotification;
    Answers: array of TNorlenAnswer;
    procedure Notified(const N: TNorlenNotification);
    procedure Answered(const A: TNorlenAnswer);
  end;

procedure TCollector.Notified(const N: TNorlenNotification);
begin
  SetLength(Notes, Length(Notes) + 1);
  Notes[High(Notes)] := N;
end;

procedure TCollector.Answered(const A: TNorlenAnswer);
begin
  SetLength(Answers, Length(Answers) + 1);
  Answers[High(Answers)] := A;
end;

function Notify(Slot: Integer; const T1, T2, T3: AnsiString; I1, I2: Int64): Int64;
begin
  Result := PlexomSim_Notify(Slot, PAnsiChar(T1), Length(T1), PAnsiChar(T2), Length(T2),
    PAnsiChar(T3), Length(T3), I1, I2);
end;

function Describe(const N: TNorlenNotification): string;
var
  I: Integer;
begin
  Result := Format('%d|%s|%s|', [N.Kind, N.Id, N.Key]);
  for I := 0 to High(N.Values) do Result := Result + IntToStr(N.Values[I]) + ',';
  Result := Result + '|' + string(N.Text);
end;

procedure EveryKind(Client: TNorlenClient; Got: TCollector);
const
  Expected: array[0..7] of string = (
    '0||KEY0|11,-12,|text and values', '1|ID1|KEY1|101,|', '2|ID2|KEY2|-202,|',
    '3|ID3|KEY3|301,302,|', '4|ABCDEFGH|KEY4567890123456|2147483647,|', '5|ID5|KEY5||',
    '8|ID8|KEY8||QUOTE 1 / 2', '9|ID9|KEY9|-909,|');
var
  I: Integer;
  Want: string;
begin
  CaseName := 'every kind';
  Notify(0, 'text and values', 'KEY0', '', 11, -12);
  Notify(1, 'ID1', 'KEY1', '', 101, 0);
  Notify(2, 'ID2', 'KEY2', '', -202, 0);
  Notify(3, 'ID3', 'KEY3', '', 301, 302);
  Notify(4, 'ABCDEFGH', 'KEY4567890123456', '', 2147483647, 0);
  Notify(7, 'ID5', 'KEY5', StringOfChar('T', 255), 0, 0);
  Notify(8, 'ID8', 'KEY8', 'QUOTE 1 / 2', 0, 0);
  Notify(10, 'ID9', 'KEY9', StringOfChar('S', 32), -909, 0);
  Client.Pump(500);
  Equal(Length(Expected), Length(Got.Notes), 'notifications');
  for I := 0 to High(Expected) do
    if I <= High(Got.Notes) then
    begin
      Want := Expected[I];
      if I = 5 then Want := Want + StringOfChar('T', 255);
      if I = 7 then Want := Want + StringOfChar('S', 32);
      Equal(Want, Describe(Got.Notes[I]), 'notification ' + IntToStr(I));
    end;
end;

procedure TextAndCounters(Client: TNorlenClient; Got: TCollector);
var
  Data: AnsiString;
  I: Integer;
  St: TNorlenStats;
  Recorded: string;
begin
  CaseName := 'text and counters';
  Got.Notes := nil;
  Data := 'NEWS with a zero'#0' inside ';
  for I := 0 to 255 do Data := Data + AnsiChar(I);
  PlexomSim_Notify(9, PAnsiChar(Data), Length(Data), nil, 0, nil, 0, 1, Length(Data));
  Notify(5, '', '', '', 0, 0); { a keep-alive posts nothing }
  Client.Pump(500);
  Equal(1, Length(Got.Notes), 'one text message');
  if Length(Got.Notes) = 1 then
  begin
    Equal(NORLEN_KIND_TEXT, Got.Notes[0].Kind, 'kind');
    Check(Got.Notes[0].HasData and (Length(Got.Notes[0].Data) = Length(Data)) and
      CompareMem(@Got.Notes[0].Data[0], @Data[1], Length(Data)), 'the text''s bytes, zero bytes included');
  end;
  Check(Client.Stats(St), 'counters while started');
  Equal(SizeOf(St), St.cbSize, 'cbSize');
  Recorded := '';
  for I := 0 to 10 do Recorded := Recorded + IntToStr(St.Recorded[I]) + ',';
  Equal('1,1,1,1,1,1,0,0,1,1,1,', Recorded, 'recorded per kind');
  Equal(1, St.KeepAlives, 'keep-alives');
  Equal(9, St.Posted, 'posted');
  Equal(1, St.TextsTaken, 'texts taken');
end;

procedure Query(Client: TNorlenClient; Got: TCollector);
var
  Cookie: LongWord;
  A: TNorlenAnswer;
  I: Integer;
  Start: UInt32;
begin
  CaseName := 'query';
  Cookie := Client.Query('DEMO', 'ALPHA', 20261222, 1, 5);
  Check(Cookie > 0, 'a cookie');
  Start := NlGetTickCount;
  while (Length(Got.Answers) = 0) and (NlGetTickCount - Start < 5000) do Client.Pump(20);
  Equal(1, Length(Got.Answers), 'one answer');
  if Length(Got.Answers) = 1 then
  begin
    A := Got.Answers[0];
    Equal(Cookie, A.Cookie, 'its cookie');
    Equal('5 1 5 5 16', Format('%d %s %d %d %d', [A.Value, A.Rebuild, A.RecCount, A.Count, A.RecSize]),
      'value rebuild reccount count recsize');
    Equal('DEMO', string(FieldText(A.Head[0], 9)), 'head BID');
    Equal('ALPHA', string(FieldText(A.Head[9], 19)), 'head Key');
    Equal(80, Length(A.Records), 'record bytes');
    for I := 0 to A.Count - 1 do
    begin
      Equal(I, PInteger(@A.Records[I * 16])^, 'record number');
      Equal(20261222, PInteger(@A.Records[I * 16 + 4])^, 'record trade date');
    end;
  end;
  Check(not Client.GetAnswer(Cookie, A), 'released on its message');

  CaseName := 'empty answer kept';
  Got.Answers := nil;
  Client.AutoRelease := False;
  PlexomSim_SetAutoAnswer(0);
  Cookie := Client.Query('B', 'K', 1, 1, 1);
  PlexomSim_Complete(Cookie, 0, 7, nil, 0);
  Client.Pump(200);
  Equal(1, Length(Got.Answers), 'one answer');
  if Length(Got.Answers) = 1 then
    Equal('7 0 0', Format('%d %d %d', [Got.Answers[0].Value, Got.Answers[0].Count,
      Length(Got.Answers[0].Records)]), 'value count records');
  Check(Client.GetAnswer(Cookie, A), 'kept until released');
  Check(Client.Release(Cookie), 'released');
  Check(not Client.GetAnswer(Cookie, A), 'gone once released');

  CaseName := 'refused query';
  PlexomSim_SetStatus('ExecReq', -1);
  Equal(0, Client.Query('B', 'K', 1, 1, 1), 'a refused query gives no cookie');
  Equal(0, Client.Query('NINE_BYTE', 'K', 1, 1, 1), 'a BID too long gives no cookie');
end;

var
  Client: TNorlenClient;
  Got: TCollector;
  St: TNorlenStats;
begin
  Layouts(GetEnvironmentVariable('NORLEN_LAYOUTS'));
  Got := TCollector.Create;
  Client := TNorlenClient.Create('pascal test');
  try
    Client.OnNotify := Got.Notified;
    Client.OnAnswer := Got.Answered;
    PlexomSim_Reset; { the generated feed off: only what a test scripts arrives }
    EveryKind(Client, Got);
    TextAndCounters(Client, Got);
    PlexomSim_Reset;
    Query(Client, Got);
  finally
    Client.Free;
    Got.Free;
  end;
  CaseName := 'free';
  Check(QZMGetStats(@St, SizeOf(St)) = 0, 'Free stops the library');
  PlexomSim_Reset;
  if Failures = 0 then WriteLn('all checks passed') else WriteLn(Failures, ' checks failed');
  if Failures <> 0 then Halt(1);
end.
