Attribute VB_Name = "Norlen"
' VBA / VB6 binding of Norlen: the exports as Declare statements and the layouts as Types.
'
' Norlen.dll is a 32-bit DLL, so it loads into 32-bit Office (and VB6) only. The declarations
' come twice: with PtrSafe and LongPtr for VBA7 (Office 2010 and later; LongPtr is a Long in
' 32-bit Office), and plain for VB6 and older VBA. The PtrSafe forms are also what a 64-bit
' Office would need if a 64-bit Norlen.dll ever existed; the widths there stay right, since a C
' long and unsigned long are 32 bits on 64-bit Windows too.
'
' Traps:
'  - A cookie is a C unsigned long; here a Long, so a cookie above 2147483647 shows negative.
'    Pass it back as it came.
'  - Strings go ByVal As String (VBA hands the DLL an ANSI copy); vbNullString passes NULL.
'  - Buffers go ByRef as their first element (buffer(0)); size them with NorlenPayloadLength.
'  - The counters of NorlenStats are 64-bit: each is a Currency here, holding the counter
'    divided by 10000; NorlenCounter gives the number.
'  - The window procedure (NorlenWndProc in the sample) must never raise an error, and the
'    form must be un-subclassed before the project is reset or the workbook closed.
Option Explicit

Public Const WM_USER As Long = &H400
Public Const WM_QZNOTIFY As Long = WM_USER + 120    ' wParam = kind, lParam = ring slot (kind 10: text id)
Public Const WM_QZREQNOTIFY As Long = WM_USER + 140 ' wParam = completion value, lParam = cookie

Public Const NORLEN_KIND_TEXT_VALUES As Long = 0
Public Const NORLEN_KIND_KEY_VALUE_1 As Long = 1
Public Const NORLEN_KIND_KEY_VALUE_2 As Long = 2
Public Const NORLEN_KIND_KEY_VALUES As Long = 3
Public Const NORLEN_KIND_KEY_VALUE_4 As Long = 4
Public Const NORLEN_KIND_KEY_TEXT_5 As Long = 5
Public Const NORLEN_KIND_KEY_TEXT_8 As Long = 8
Public Const NORLEN_KIND_SHORT_TEXT As Long = 9
Public Const NORLEN_KIND_TEXT As Long = 10
Public Const NORLEN_RING_CAPACITY As Long = 1024
Public Const NORLEN_PAYLOAD_CAPACITY As Long = 384
Public Const NORLEN_MAX_TEXTS As Long = 4096

' Records, little-endian. A text field of width W holds at most W-1 bytes, zero-filled.
Public Type NotifyRecord
    Kind As Long
    Payload(0 To 383) As Byte
    Length As Long
End Type

Public Type NotifyTextValues ' kind 0
    Text(0 To 255) As Byte
    Key(0 To 16) As Byte
    Reserved(0 To 2) As Byte
    Value1 As Long
    Value2 As Long
End Type

Public Type NotifyKeyValue ' kinds 1, 2, 4
    Id(0 To 8) As Byte
    Key(0 To 16) As Byte
    Reserved(0 To 1) As Byte
    Value As Long
End Type

Public Type NotifyKeyValues ' kind 3
    Id(0 To 8) As Byte
    Key(0 To 16) As Byte
    Reserved(0 To 1) As Byte
    Value1 As Long
    Value2 As Long
End Type

Public Type NotifyKeyText ' kinds 5, 8
    Id(0 To 8) As Byte
    Key(0 To 16) As Byte
    Text(0 To 255) As Byte
End Type

Public Type NotifyKeyShortText ' kind 9
    Id(0 To 8) As Byte
    Key(0 To 16) As Byte
    ShortText(0 To 32) As Byte
    Reserved(0 To 0) As Byte
    Value As Long
End Type

Public Type MSGParamQuery
    BID(0 To 8) As Byte
    Key(0 To 18) As Byte
    TradeDate As Long
    ResetSeed As Long
    RecCount As Long
End Type

Public Type NorlenQueryInfo
    cbSize As Long
    Value As Long
    RecCount As Long
    Count As Long
    RecSize As Long
    Rebuild As Byte
    Reserved(0 To 2) As Byte
    Head(0 To 27) As Byte
End Type

Public Type NorlenStats
    cbSize As Long
    Reserved As Long
    Recorded(0 To 10) As Currency
    KeepAlives As Currency
    Posted As Currency
    PostsFailed As Currency
    OverwrittenUnread As Currency
    PullsRefused As Currency
    TextsStored As Currency
    TextsTaken As Currency
    TextsEvicted As Currency
    QueriesSent As Currency
    CompletionsAccepted As Currency
    CompletionsIgnored As Currency
    CompletionsFailed As Currency
    ResultsStored As Currency
    ResultsPurged As Currency
    SinkRegistrations As Currency
End Type

' The messaging library's snapshot header, laid out as the stand-in gives it.
Public Type MsgHeader
    Id(0 To 8) As Byte
    Key(0 To 16) As Byte
    Reserved(0 To 1) As Byte
    Count As Long
    ResetSeed As Long
    RecSize As Long
    LastValue As Long
    UpdateSeq As Long
End Type

#If VBA7 Then
Public Declare PtrSafe Function QZMInit Lib "Norlen.dll" (ByVal hWnd As LongPtr, ByVal nInitParam As Long, ByVal pszInitText As String, ByVal pszInitText2 As String) As Long
Public Declare PtrSafe Sub QZMFini Lib "Norlen.dll" ()
Public Declare PtrSafe Sub QZMCheckConnect Lib "Norlen.dll" ()
Public Declare PtrSafe Sub QZMGetNotify Lib "Norlen.dll" (ByVal nSlot As Long, ByRef pBuffer As Byte, ByRef pKind As Long)
Public Declare PtrSafe Function QZMGetTextLength Lib "Norlen.dll" (ByVal nId As Long) As Long
Public Declare PtrSafe Function QZMTakeText Lib "Norlen.dll" (ByVal nId As Long, ByRef pBuffer As Byte, ByVal nBufferSize As Long) As Long
Public Declare PtrSafe Function QZMsgConnect Lib "Norlen.dll" (ByVal pszID As String, ByVal nMode As Long) As Long
Public Declare PtrSafe Sub QZMsgDisconnect Lib "Norlen.dll" (ByVal pszID As String)
Public Declare PtrSafe Function QZAddMsg Lib "Norlen.dll" (ByVal pszID As String, ByVal pszKey As String, ByVal nMode As Long) As Long
Public Declare PtrSafe Sub QZRemoveMsg Lib "Norlen.dll" (ByVal pszID As String, ByVal pszKey As String)
Public Declare PtrSafe Sub QZMsgClearBuffer Lib "Norlen.dll" (ByVal pszID As String, ByVal pszKey As String)
Public Declare PtrSafe Sub QZMsgUpdateData Lib "Norlen.dll" (ByVal pszID As String, ByVal pszKey As String)
Public Declare PtrSafe Function QZGetMsgSymbol Lib "Norlen.dll" (ByVal pszID As String, ByVal pszKey As String) As LongPtr
Public Declare PtrSafe Sub QZReleaseMsgSymbol Lib "Norlen.dll" (ByVal hSymbol As LongPtr)
Public Declare PtrSafe Function QZGetMsgSymbolCount Lib "Norlen.dll" (ByVal hSymbol As LongPtr) As Long
Public Declare PtrSafe Function QZGetMsgSymbolResetSeed Lib "Norlen.dll" (ByVal hSymbol As LongPtr) As Long
Public Declare PtrSafe Function QZGetMsgSymbolHeader Lib "Norlen.dll" (ByVal hSymbol As LongPtr, ByRef pHeader As MsgHeader) As Long
' Returns the records returned from lArg1 (first) on, at most lArg2; plOut is their size.
' ppData receives the address of the first record inside the snapshot (copy it out with
' CopyMemory before QZReleaseMsgSymbol).
Public Declare PtrSafe Function QZGetMsgSymbolData Lib "Norlen.dll" (ByVal hSymbol As LongPtr, ByRef ppData As LongPtr, ByRef plOut As Long, ByVal lArg1 As Long, ByVal lArg2 As Long) As Long
Public Declare PtrSafe Function QZMQuery Lib "Norlen.dll" (ByRef param As MSGParamQuery, ByRef cookie As Long) As Long
Public Declare PtrSafe Function QZMCancel Lib "Norlen.dll" (ByVal cookie As Long) As Long
' IMSGData cannot be called from VBA (its methods are __thiscall): use QZMGetQueryInfo and
' QZMGetQueryRecords instead.
Public Declare PtrSafe Function QZMGetInterfaceQuery Lib "Norlen.dll" (ByVal cookie As Long, ByRef ppData As LongPtr) As Long
Public Declare PtrSafe Function QZMRelease Lib "Norlen.dll" (ByVal cookie As Long) As Long
Public Declare PtrSafe Function QZMGetStats Lib "Norlen.dll" (ByRef pStats As NorlenStats, ByVal nSize As Long) As Long
Public Declare PtrSafe Function QZMGetQueryInfo Lib "Norlen.dll" (ByVal cookie As Long, ByRef pInfo As NorlenQueryInfo, ByVal nSize As Long) As Long
Public Declare PtrSafe Function QZMGetQueryRecords Lib "Norlen.dll" (ByVal cookie As Long, ByRef pBuffer As Byte, ByVal nSize As Long) As Long
#Else
Public Declare Function QZMInit Lib "Norlen.dll" (ByVal hWnd As Long, ByVal nInitParam As Long, ByVal pszInitText As String, ByVal pszInitText2 As String) As Long
Public Declare Sub QZMFini Lib "Norlen.dll" ()
Public Declare Sub QZMCheckConnect Lib "Norlen.dll" ()
Public Declare Sub QZMGetNotify Lib "Norlen.dll" (ByVal nSlot As Long, ByRef pBuffer As Byte, ByRef pKind As Long)
Public Declare Function QZMGetTextLength Lib "Norlen.dll" (ByVal nId As Long) As Long
Public Declare Function QZMTakeText Lib "Norlen.dll" (ByVal nId As Long, ByRef pBuffer As Byte, ByVal nBufferSize As Long) As Long
Public Declare Function QZMsgConnect Lib "Norlen.dll" (ByVal pszID As String, ByVal nMode As Long) As Long
Public Declare Sub QZMsgDisconnect Lib "Norlen.dll" (ByVal pszID As String)
Public Declare Function QZAddMsg Lib "Norlen.dll" (ByVal pszID As String, ByVal pszKey As String, ByVal nMode As Long) As Long
Public Declare Sub QZRemoveMsg Lib "Norlen.dll" (ByVal pszID As String, ByVal pszKey As String)
Public Declare Sub QZMsgClearBuffer Lib "Norlen.dll" (ByVal pszID As String, ByVal pszKey As String)
Public Declare Sub QZMsgUpdateData Lib "Norlen.dll" (ByVal pszID As String, ByVal pszKey As String)
Public Declare Function QZGetMsgSymbol Lib "Norlen.dll" (ByVal pszID As String, ByVal pszKey As String) As Long
Public Declare Sub QZReleaseMsgSymbol Lib "Norlen.dll" (ByVal hSymbol As Long)
Public Declare Function QZGetMsgSymbolCount Lib "Norlen.dll" (ByVal hSymbol As Long) As Long
Public Declare Function QZGetMsgSymbolResetSeed Lib "Norlen.dll" (ByVal hSymbol As Long) As Long
Public Declare Function QZGetMsgSymbolHeader Lib "Norlen.dll" (ByVal hSymbol As Long, ByRef pHeader As MsgHeader) As Long
Public Declare Function QZGetMsgSymbolData Lib "Norlen.dll" (ByVal hSymbol As Long, ByRef ppData As Long, ByRef plOut As Long, ByVal lArg1 As Long, ByVal lArg2 As Long) As Long
Public Declare Function QZMQuery Lib "Norlen.dll" (ByRef param As MSGParamQuery, ByRef cookie As Long) As Long
Public Declare Function QZMCancel Lib "Norlen.dll" (ByVal cookie As Long) As Long
Public Declare Function QZMGetInterfaceQuery Lib "Norlen.dll" (ByVal cookie As Long, ByRef ppData As Long) As Long
Public Declare Function QZMRelease Lib "Norlen.dll" (ByVal cookie As Long) As Long
Public Declare Function QZMGetStats Lib "Norlen.dll" (ByRef pStats As NorlenStats, ByVal nSize As Long) As Long
Public Declare Function QZMGetQueryInfo Lib "Norlen.dll" (ByVal cookie As Long, ByRef pInfo As NorlenQueryInfo, ByVal nSize As Long) As Long
Public Declare Function QZMGetQueryRecords Lib "Norlen.dll" (ByVal cookie As Long, ByRef pBuffer As Byte, ByVal nSize As Long) As Long
#End If

' Bytes that QZMGetNotify copies for a kind (NORLEN_PAYLOAD_LENGTH); 0 for kind 10 and numbers
' that are no kind.
Public Function NorlenPayloadLength(ByVal Kind As Long) As Long
    Select Case Kind
        Case 0: NorlenPayloadLength = 284
        Case 1, 2, 4: NorlenPayloadLength = 32
        Case 3: NorlenPayloadLength = 36
        Case 5, 8: NorlenPayloadLength = 282
        Case 9: NorlenPayloadLength = 64
        Case Else: NorlenPayloadLength = 0
    End Select
End Function

' A 64-bit counter of NorlenStats as a number (exact up to 2^53).
Public Function NorlenCounter(ByVal Value As Currency) As Double
    NorlenCounter = CDbl(Value) * 10000#
End Function

' A text field (a Byte array) up to its first zero byte.
Public Function NorlenText(Field() As Byte) As String
    Dim i As Long, s As String
    For i = LBound(Field) To UBound(Field)
        If Field(i) = 0 Then Exit For
        s = s & Chr$(Field(i))
    Next i
    NorlenText = s
End Function

' Fills a text field (a Byte array) with Text, zero-filled; False when it does not fit.
Public Function NorlenSetText(Field() As Byte, ByVal Text As String) As Boolean
    Dim i As Long, n As Long
    n = UBound(Field) - LBound(Field) + 1
    If Len(Text) >= n Then Exit Function
    For i = 0 To n - 1
        If i < Len(Text) Then Field(LBound(Field) + i) = Asc(Mid$(Text, i + 1, 1)) Else Field(LBound(Field) + i) = 0
    Next i
    NorlenSetText = True
End Function
