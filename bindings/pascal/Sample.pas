{ What the C sample of the README does: one symbol, one query, three seconds of messages. }
program Sample;

{$IFDEF FPC}
  {$MODE DELPHI}
{$ENDIF}
{$IFDEF MSWINDOWS}{$APPTYPE CONSOLE}{$ENDIF}

uses
  SysUtils, Norlen;

type
  TPrinter = class
    procedure Notified(const N: TNorlenNotification);
    procedure Answered(const A: TNorlenAnswer);
  end;

procedure TPrinter.Notified(const N: TNorlenNotification);
begin
  if N.Kind = NORLEN_KIND_KEY_VALUE_1 then
    WriteLn(Format('%s/%s = %d', [N.Id, N.Key, N.Values[0]]));
end;

procedure TPrinter.Answered(const A: TNorlenAnswer);
begin
  WriteLn(Format('answer: %d records', [A.Count]));
end;

var
  Client: TNorlenClient;
  Printer: TPrinter;
  Seconds: Integer;
begin
  Seconds := 3;
  if ParamCount > 0 then Seconds := StrToInt(ParamStr(1));
  Printer := TPrinter.Create;
  Client := TNorlenClient.Create('example');
  try
    Client.OnNotify := Printer.Notified;
    Client.OnAnswer := Printer.Answered;
    Client.Add('DEMO', 'ALPHA');
    Client.Query('DEMO', 'ALPHA', 20261222, 1, 5);
    Client.Pump(Seconds * 1000);
  finally
    Client.Free;
    Printer.Free;
  end;
end.
