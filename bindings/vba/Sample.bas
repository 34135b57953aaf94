Attribute VB_Name = "NorlenSample"
' What the C sample of the README does, in Excel (32-bit) or VB6: one symbol, one query, three
' seconds of messages, printed to the Immediate window.
'
' Norlen posts its messages to a window, and VBA has no window procedure of its own: the sample
' loads an empty UserForm named NorlenForm without showing it, subclasses its window, and lets
' DoEvents run Excel's message loop. Import Norlen.bas too, put Norlen.dll (with Plexom.dll and
' VURer.dll) where Excel finds it (beside EXCEL.EXE, or on PATH), and run NorlenSample. The log
' goes to a folder Log beside EXCEL.EXE.
'
' Before the project is reset (the stop button, an unhandled error) the window must get its own
' procedure back: RestoreWindow does that; a reset while subclassed takes Excel down.
Option Explicit

Private Const GWL_WNDPROC As Long = -4

#If VBA7 Then
Private Declare PtrSafe Function FindWindowA Lib "user32" (ByVal lpClassName As String, ByVal lpWindowName As String) As LongPtr
' 32-bit user32.dll exports SetWindowLongA only (SetWindowLongPtrA is a macro there).
Private Declare PtrSafe Function SetWindowLongA Lib "user32" (ByVal hWnd As LongPtr, ByVal nIndex As Long, ByVal dwNewLong As LongPtr) As LongPtr
Private Declare PtrSafe Function CallWindowProcA Lib "user32" (ByVal lpPrevWndFunc As LongPtr, ByVal hWnd As LongPtr, ByVal uMsg As Long, ByVal wParam As LongPtr, ByVal lParam As LongPtr) As LongPtr
Private Declare PtrSafe Sub CopyMemory Lib "kernel32" Alias "RtlMoveMemory" (ByRef Destination As Any, ByRef Source As Any, ByVal Length As LongPtr)
Private m_hWnd As LongPtr
Private m_oldProc As LongPtr
#Else
Private Declare Function FindWindowA Lib "user32" (ByVal lpClassName As String, ByVal lpWindowName As String) As Long
Private Declare Function SetWindowLongA Lib "user32" (ByVal hWnd As Long, ByVal nIndex As Long, ByVal dwNewLong As Long) As Long
Private Declare Function CallWindowProcA Lib "user32" (ByVal lpPrevWndFunc As Long, ByVal hWnd As Long, ByVal uMsg As Long, ByVal wParam As Long, ByVal lParam As Long) As Long
Private Declare Sub CopyMemory Lib "kernel32" Alias "RtlMoveMemory" (ByRef Destination As Any, ByRef Source As Any, ByVal Length As Long)
Private m_hWnd As Long
Private m_oldProc As Long
#End If

Public Sub NorlenSample()
    Dim q As MSGParamQuery, cookie As Long, started As Single
    Load NorlenForm ' loaded, never shown: a hidden window that Excel's loop serves
    m_hWnd = FindWindowA("ThunderDFrame", NorlenForm.Caption)
    m_oldProc = SetWindowLongA(m_hWnd, GWL_WNDPROC, AddressOf NorlenWndProc)
    If QZMInit(m_hWnd, 0, "example", vbNullString) = 1 Then
        QZAddMsg "DEMO", "ALPHA", 0
        NorlenSetText q.BID, "DEMO"
        NorlenSetText q.Key, "ALPHA"
        q.TradeDate = 20261222
        q.ResetSeed = 1
        q.RecCount = 5
        QZMQuery q, cookie
        started = Timer
        Do While Timer - started < 3
            DoEvents
        Loop
    End If
    QZMFini ' also after a failed start, which may leave a messaging client behind
    RestoreWindow
End Sub

Public Sub RestoreWindow()
    If m_oldProc <> 0 Then SetWindowLongA m_hWnd, GWL_WNDPROC, m_oldProc
    m_oldProc = 0
    Unload NorlenForm
End Sub

#If VBA7 Then
Public Function NorlenWndProc(ByVal hWnd As LongPtr, ByVal uMsg As Long, ByVal wParam As LongPtr, ByVal lParam As LongPtr) As LongPtr
#Else
Public Function NorlenWndProc(ByVal hWnd As Long, ByVal uMsg As Long, ByVal wParam As Long, ByVal lParam As Long) As Long
#End If
    Dim buffer(0 To 383) As Byte, kind As Long, r As NotifyKeyValue, info As NorlenQueryInfo
    On Error Resume Next ' no error may leave a window procedure
    Select Case uMsg
    Case WM_QZNOTIFY
        If wParam <> NORLEN_KIND_TEXT Then
            QZMGetNotify CLng(lParam), buffer(0), kind
            If kind = NORLEN_KIND_KEY_VALUE_1 Then ' decode by the kind pulled, not wParam
                CopyMemory r, buffer(0), LenB(r)
                Debug.Print NorlenText(r.Id) & "/" & NorlenText(r.Key) & " = " & r.Value
            End If
        End If
    Case WM_QZREQNOTIFY
        If QZMGetQueryInfo(CLng(lParam), info, LenB(info)) = 1 Then
            Debug.Print "answer: " & info.Count & " records"
        End If
        QZMRelease CLng(lParam)
    Case Else
        NorlenWndProc = CallWindowProcA(m_oldProc, hWnd, uMsg, wParam, lParam)
    End Select
End Function
