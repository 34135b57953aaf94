// C# binding of Norlen: the exports as [DllImport] declarations, the layouts as packed
// structures, and a small Client that owns a message-only window and its message loop.
//
// Widths follow norlen.h on each platform. A cookie is `unsigned long` in C: 4 bytes on 32-bit
// Windows, 8 on 64-bit Linux, so the declarations take UIntPtr (pointer-wide on both); the
// Client hands cookies out as uint, which every cookie fits (they are 32-bit numbers). A C
// `long` is IntPtr for the same reason. The counters of NorlenStats are 64-bit everywhere.
// Norlen.dll is a 32-bit DLL: on Windows the program must run as a 32-bit process (x86).
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Runtime.InteropServices;
using System.Text;

namespace Norlen
{
    public static class Constants
    {
        public const int WM_USER = 0x0400;
        public const int WM_QZNOTIFY = WM_USER + 120;    // wParam = kind, lParam = slot or text id
        public const int WM_QZREQNOTIFY = WM_USER + 140; // wParam = completion value, lParam = cookie
        public const int WM_QUIT = 0x0012;
        public const int PM_REMOVE = 0x0001;
        public const int HWND_MESSAGE = -3;
        public const int NORLEN_KIND_TEXT_VALUES = 0;
        public const int NORLEN_KIND_KEY_VALUE_1 = 1;
        public const int NORLEN_KIND_KEY_VALUE_2 = 2;
        public const int NORLEN_KIND_KEY_VALUES = 3;
        public const int NORLEN_KIND_KEY_VALUE_4 = 4;
        public const int NORLEN_KIND_KEY_TEXT_5 = 5;
        public const int NORLEN_KIND_KEY_TEXT_8 = 8;
        public const int NORLEN_KIND_SHORT_TEXT = 9;
        public const int NORLEN_KIND_TEXT = 10;
        public const int NORLEN_RING_CAPACITY = 1024;
        public const int NORLEN_PAYLOAD_CAPACITY = 384;
        public const int NORLEN_MAX_TEXTS = 4096;

        // Bytes that QZMGetNotify copies for a kind (NORLEN_PAYLOAD_LENGTH); 0 for kind 10 and
        // numbers that are no kind.
        public static int PayloadLength(int kind)
        {
            Type layout = Layouts.Of(kind);
            return layout == null ? 0 : Marshal.SizeOf(layout);
        }
    }

    [StructLayout(LayoutKind.Sequential, Pack = 1)]
    public struct NotifyRecord
    {
        public int Kind;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 384)] public byte[] Payload;
        public uint Length;
    }

    [StructLayout(LayoutKind.Sequential, Pack = 1)]
    public struct NotifyTextValues // kind 0
    {
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 256)] public byte[] Text;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 17)] public byte[] Key;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 3)] public byte[] Reserved;
        public int Value1;
        public int Value2;
    }

    [StructLayout(LayoutKind.Sequential, Pack = 1)]
    public struct NotifyKeyValue // kinds 1, 2, 4
    {
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 9)] public byte[] Id;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 17)] public byte[] Key;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 2)] public byte[] Reserved;
        public int Value;
    }

    [StructLayout(LayoutKind.Sequential, Pack = 1)]
    public struct NotifyKeyValues // kind 3
    {
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 9)] public byte[] Id;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 17)] public byte[] Key;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 2)] public byte[] Reserved;
        public int Value1;
        public int Value2;
    }

    [StructLayout(LayoutKind.Sequential, Pack = 1)]
    public struct NotifyKeyText // kinds 5, 8
    {
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 9)] public byte[] Id;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 17)] public byte[] Key;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 256)] public byte[] Text;
    }

    [StructLayout(LayoutKind.Sequential, Pack = 1)]
    public struct NotifyKeyShortText // kind 9
    {
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 9)] public byte[] Id;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 17)] public byte[] Key;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 33)] public byte[] ShortText;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 1)] public byte[] Reserved;
        public int Value;
    }

    [StructLayout(LayoutKind.Sequential, Pack = 1)]
    public struct MSGParamQuery
    {
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 9)] public byte[] BID;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 19)] public byte[] Key;
        public int TradeDate;
        public int ResetSeed;
        public int RecCount;
    }

    [StructLayout(LayoutKind.Sequential, Pack = 1)]
    public struct NorlenQueryInfo
    {
        public uint cbSize;
        public int Value;
        public int RecCount;
        public int Count;
        public int RecSize;
        public byte Rebuild;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 3)] public byte[] Reserved;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 28)] public byte[] Head;
    }

    // Not packed in C, but every field already sits at a multiple of its width.
    [StructLayout(LayoutKind.Sequential, Pack = 1)]
    public struct NorlenStats
    {
        public uint cbSize;
        public uint Reserved;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 11)] public ulong[] Recorded;
        public ulong KeepAlives;
        public ulong Posted;
        public ulong PostsFailed;
        public ulong OverwrittenUnread;
        public ulong PullsRefused;
        public ulong TextsStored;
        public ulong TextsTaken;
        public ulong TextsEvicted;
        public ulong QueriesSent;
        public ulong CompletionsAccepted;
        public ulong CompletionsIgnored;
        public ulong CompletionsFailed;
        public ulong ResultsStored;
        public ulong ResultsPurged;
        public ulong SinkRegistrations;
    }

    // The messaging library's snapshot header, laid out as the stand-in gives it.
    [StructLayout(LayoutKind.Sequential, Pack = 1)]
    public struct MsgHeader
    {
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 9)] public byte[] Id;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 17)] public byte[] Key;
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 2)] public byte[] Reserved;
        public int Count;
        public int ResetSeed;
        public int RecSize;
        public int LastValue;
        public int UpdateSeq;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct POINT
    {
        public int x;
        public int y;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct MSG
    {
        public IntPtr hwnd;
        public uint message;
        public UIntPtr wParam;
        public IntPtr lParam;
        public uint time;
        public POINT pt;
    }

    [UnmanagedFunctionPointer(CallingConvention.StdCall)]
    public delegate IntPtr WndProc(IntPtr hWnd, uint msg, UIntPtr wParam, IntPtr lParam);

    [StructLayout(LayoutKind.Sequential, CharSet = CharSet.Ansi)]
    public struct WNDCLASSA
    {
        public uint style;
        public WndProc lpfnWndProc;
        public int cbClsExtra;
        public int cbWndExtra;
        public IntPtr hInstance;
        public IntPtr hIcon;
        public IntPtr hCursor;
        public IntPtr hbrBackground;
        public string lpszMenuName;
        public string lpszClassName;
    }

    public static class Layouts
    {
        // The payload layout of a kind, or null for kind 10 and numbers that are no kind.
        public static Type Of(int kind)
        {
            switch (kind)
            {
                case 0: return typeof(NotifyTextValues);
                case 1: case 2: case 4: return typeof(NotifyKeyValue);
                case 3: return typeof(NotifyKeyValues);
                case 5: case 8: return typeof(NotifyKeyText);
                case 9: return typeof(NotifyKeyShortText);
                default: return null;
            }
        }

        public static T Read<T>(byte[] buffer)
        {
            GCHandle pin = GCHandle.Alloc(buffer, GCHandleType.Pinned);
            try { return (T)Marshal.PtrToStructure(pin.AddrOfPinnedObject(), typeof(T)); }
            finally { pin.Free(); }
        }
    }

    // The exports, one for one with norlen.h. "norlen" finds Norlen.dll on Windows and
    // libnorlen.so on Linux; every export is __stdcall on 32-bit Windows (one convention
    // elsewhere).
    public static class Native
    {
        const string Lib = "norlen";
        const CallingConvention Call = CallingConvention.StdCall;

        [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi)]
        public static extern int QZMInit(IntPtr hWnd, int nInitParam, string pszInitText, string pszInitText2);
        [DllImport(Lib, CallingConvention = Call)] public static extern void QZMFini();
        [DllImport(Lib, CallingConvention = Call)] public static extern void QZMCheckConnect();
        [DllImport(Lib, CallingConvention = Call)]
        public static extern void QZMGetNotify(int nSlot, [Out] byte[] pBuffer, out int pKind);
        [DllImport(Lib, CallingConvention = Call)] public static extern int QZMGetTextLength(int nId);
        [DllImport(Lib, CallingConvention = Call)]
        public static extern int QZMTakeText(int nId, [Out] byte[] pBuffer, int nBufferSize);
        [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi)]
        public static extern int QZMsgConnect(string pszID, int nMode);
        [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi)]
        public static extern void QZMsgDisconnect(string pszID);
        [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi)]
        public static extern int QZAddMsg(string pszID, string pszKey, int nMode);
        [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi)]
        public static extern void QZRemoveMsg(string pszID, string pszKey);
        [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi)]
        public static extern void QZMsgClearBuffer(string pszID, string pszKey);
        [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi)]
        public static extern void QZMsgUpdateData(string pszID, string pszKey);
        [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi)]
        public static extern IntPtr QZGetMsgSymbol(string pszID, string pszKey);
        [DllImport(Lib, CallingConvention = Call)] public static extern void QZReleaseMsgSymbol(IntPtr hSymbol);
        [DllImport(Lib, CallingConvention = Call)] public static extern IntPtr QZGetMsgSymbolCount(IntPtr hSymbol);
        [DllImport(Lib, CallingConvention = Call)] public static extern IntPtr QZGetMsgSymbolResetSeed(IntPtr hSymbol);
        [DllImport(Lib, CallingConvention = Call)]
        public static extern int QZGetMsgSymbolHeader(IntPtr hSymbol, ref MsgHeader pHeader);
        // Returns the records returned from lArg1 (first) on, at most lArg2; *plOut is their size.
        [DllImport(Lib, CallingConvention = Call)]
        public static extern IntPtr QZGetMsgSymbolData(IntPtr hSymbol, out IntPtr ppData, out IntPtr plOut,
                                                       IntPtr lArg1, IntPtr lArg2);
        [DllImport(Lib, CallingConvention = Call)]
        public static extern int QZMQuery(ref MSGParamQuery param, out UIntPtr cookie);
        [DllImport(Lib, CallingConvention = Call)] public static extern int QZMCancel(UIntPtr cookie);
        [DllImport(Lib, CallingConvention = Call)]
        public static extern int QZMGetInterfaceQuery(UIntPtr cookie, out IntPtr ppData);
        [DllImport(Lib, CallingConvention = Call)] public static extern int QZMRelease(UIntPtr cookie);
        [DllImport(Lib, CallingConvention = Call)]
        public static extern int QZMGetStats(ref NorlenStats pStats, int nSize);
        [DllImport(Lib, CallingConvention = Call)]
        public static extern int QZMGetQueryInfo(UIntPtr cookie, ref NorlenQueryInfo pInfo, int nSize);
        [DllImport(Lib, CallingConvention = Call)]
        public static extern int QZMGetQueryRecords(UIntPtr cookie, [Out] byte[] pBuffer, int nSize);
    }

    // The window calls: user32 and kernel32 on Windows, the emulation libwin32msg.so on Linux.
    // Each DllImport is bound on its first call, so the other platform's is never looked for.
    public static class Window
    {
        public static readonly bool IsWindows = Environment.OSVersion.Platform == PlatformID.Win32NT;

        static class User32
        {
            [DllImport("user32")] public static extern ushort RegisterClassA(ref WNDCLASSA wc);
            [DllImport("user32", CharSet = CharSet.Ansi)] public static extern int UnregisterClassA(string name, IntPtr hInstance);
            [DllImport("user32", CharSet = CharSet.Ansi)]
            public static extern IntPtr CreateWindowExA(uint exStyle, string className, string windowName, uint style,
                int x, int y, int width, int height, IntPtr parent, IntPtr menu, IntPtr instance, IntPtr param);
            [DllImport("user32")] public static extern int DestroyWindow(IntPtr hWnd);
            [DllImport("user32")] public static extern IntPtr DefWindowProcA(IntPtr hWnd, uint msg, UIntPtr wParam, IntPtr lParam);
            [DllImport("user32")] public static extern int PeekMessageA(out MSG msg, IntPtr hWnd, uint min, uint max, uint remove);
            [DllImport("user32")] public static extern int TranslateMessage(ref MSG msg);
            [DllImport("user32")] public static extern IntPtr DispatchMessageA(ref MSG msg);
            [DllImport("user32")] public static extern uint MsgWaitForMultipleObjects(uint count, IntPtr handles, int waitAll, uint ms, uint wakeMask);
            [DllImport("kernel32", CharSet = CharSet.Ansi)] public static extern IntPtr GetModuleHandleA(string name);
        }

        static class Emulation
        {
            const string L = "win32msg";
            [DllImport(L)] public static extern ushort RegisterClassA(ref WNDCLASSA wc);
            [DllImport(L, CharSet = CharSet.Ansi)] public static extern int UnregisterClassA(string name, IntPtr hInstance);
            [DllImport(L, CharSet = CharSet.Ansi)]
            public static extern IntPtr CreateWindowExA(uint exStyle, string className, string windowName, uint style,
                int x, int y, int width, int height, IntPtr parent, IntPtr menu, IntPtr instance, IntPtr param);
            [DllImport(L)] public static extern int DestroyWindow(IntPtr hWnd);
            [DllImport(L)] public static extern IntPtr DefWindowProcA(IntPtr hWnd, uint msg, UIntPtr wParam, IntPtr lParam);
            [DllImport(L)] public static extern int PeekMessageA(out MSG msg, IntPtr hWnd, uint min, uint max, uint remove);
            [DllImport(L)] public static extern int TranslateMessage(ref MSG msg);
            [DllImport(L)] public static extern IntPtr DispatchMessageA(ref MSG msg);
            [DllImport(L)] public static extern uint MsgWaitForMultipleObjects(uint count, IntPtr handles, int waitAll, uint ms, uint wakeMask);
            [DllImport(L, CharSet = CharSet.Ansi)] public static extern IntPtr GetModuleHandleA(string name);
        }

        public static ushort RegisterClassA(ref WNDCLASSA wc) { return IsWindows ? User32.RegisterClassA(ref wc) : Emulation.RegisterClassA(ref wc); }
        public static int UnregisterClassA(string name, IntPtr hInstance) { return IsWindows ? User32.UnregisterClassA(name, hInstance) : Emulation.UnregisterClassA(name, hInstance); }
        public static IntPtr CreateMessageWindow(string className, IntPtr instance)
        {
            IntPtr parent = new IntPtr(Constants.HWND_MESSAGE);
            return IsWindows ? User32.CreateWindowExA(0, className, "", 0, 0, 0, 0, 0, parent, IntPtr.Zero, instance, IntPtr.Zero)
                             : Emulation.CreateWindowExA(0, className, "", 0, 0, 0, 0, 0, parent, IntPtr.Zero, instance, IntPtr.Zero);
        }
        public static int DestroyWindow(IntPtr hWnd) { return IsWindows ? User32.DestroyWindow(hWnd) : Emulation.DestroyWindow(hWnd); }
        public static IntPtr DefWindowProcA(IntPtr hWnd, uint msg, UIntPtr w, IntPtr l) { return IsWindows ? User32.DefWindowProcA(hWnd, msg, w, l) : Emulation.DefWindowProcA(hWnd, msg, w, l); }
        public static bool PeekMessage(out MSG msg, IntPtr hWnd) { return (IsWindows ? User32.PeekMessageA(out msg, hWnd, 0, 0, Constants.PM_REMOVE) : Emulation.PeekMessageA(out msg, hWnd, 0, 0, Constants.PM_REMOVE)) != 0; }
        public static void Dispatch(ref MSG msg)
        {
            if (IsWindows) { User32.TranslateMessage(ref msg); User32.DispatchMessageA(ref msg); }
            else { Emulation.TranslateMessage(ref msg); Emulation.DispatchMessageA(ref msg); }
        }
        // Waits up to ms for a message in the calling thread's queue.
        public static void Wait(uint ms) { const uint QS_ALLINPUT = 0x04FF; if (IsWindows) User32.MsgWaitForMultipleObjects(0, IntPtr.Zero, 0, ms, QS_ALLINPUT); else Emulation.MsgWaitForMultipleObjects(0, IntPtr.Zero, 0, ms, QS_ALLINPUT); }
        public static IntPtr ModuleHandle() { return IsWindows ? User32.GetModuleHandleA(null) : Emulation.GetModuleHandleA(null); }
    }

    // The two numbers of a Norlen message as the library posted them, 32 bits each: for
    // WM_QZNOTIFY the kind (Value) and the slot or text id (Slot); for WM_QZREQNOTIFY the
    // completion value (Value) and the cookie (Cookie). In a 64-bit process the parameters are
    // 64 bits wide and a 32-bit library's values arrive widened: lParam (signed) sign-extended,
    // so a cookie of 0x80000000 or more arrives negative; wParam (unsigned) zero-extended, so a
    // completion value of -1 arrives as 0xFFFFFFFF. In a 32-bit process the bits arrive as they
    // are. So each number is the low 32 bits of its parameter: a cookie unsigned, the others
    // signed. Unchecked, so that a build with /checked cannot throw on a widened value.
    public struct MessageParameters
    {
        public readonly int Value;
        readonly uint m_low;

        public MessageParameters(UIntPtr wParam, IntPtr lParam)
        {
            unchecked
            {
                Value = (int)(uint)(wParam.ToUInt64() & 0xFFFFFFFF);
                m_low = (uint)(lParam.ToInt64() & 0xFFFFFFFF);
            }
        }

        public uint Cookie { get { return m_low; } }
        public int Slot { get { return unchecked((int)m_low); } }
    }

    // One WM_QZNOTIFY, decoded by the kind that the pull returned. Kind 0 has no Id; kind 10 is
    // a text of its own (Data holds its bytes, zero bytes included; null when it was gone).
    public sealed class Notification
    {
        public int Kind, Slot;
        public string Id, Key, Text;
        public int[] Values = new int[0];
        public byte[] Data;
        public override string ToString()
        {
            return string.Format("kind {0} slot {1} {2}/{3} [{4}] {5}", Kind, Slot, Id, Key, string.Join(",", Array.ConvertAll(Values, v => v.ToString())), Text);
        }
    }

    // A query's answer, copied out of the library.
    public sealed class Answer
    {
        public uint Cookie;
        public int Value, RecCount, Count, RecSize;
        public char Rebuild;
        public byte[] Head;
        public byte[][] Records;
    }

    // Starts the library on a message-only window of the calling thread; Dispose stops it
    // (QZMFini). Every call, and Pump, must happen on that thread. Records are pulled and texts
    // taken as soon as their message is dispatched; answers are read and released on theirs
    // unless AutoRelease is false.
    public sealed class Client : IDisposable
    {
        static int s_classNumber;
        readonly WndProc m_wndProc; // the delegate must outlive the window: the GC would free it
        readonly string m_className;
        readonly Queue<object> m_pending = new Queue<object>();
        readonly Stopwatch m_clock = Stopwatch.StartNew();
        IntPtr m_hWnd;
        double m_nextCheck;
        public bool AutoRelease = true;
        public double CheckInterval = 5.0;
        public static Encoding TextEncoding = Encoding.GetEncoding(28591); // Latin-1: every byte maps

        public Client(string name)
        {
            m_wndProc = WindowProcedure;
            m_className = "NorlenDotnet" + System.Threading.Interlocked.Increment(ref s_classNumber);
            var wc = new WNDCLASSA { lpfnWndProc = m_wndProc, hInstance = Window.ModuleHandle(), lpszClassName = m_className };
            if (Window.RegisterClassA(ref wc) == 0) throw new InvalidOperationException("RegisterClassA failed");
            m_hWnd = Window.CreateMessageWindow(m_className, wc.hInstance);
            if (m_hWnd == IntPtr.Zero) { Window.UnregisterClassA(m_className, wc.hInstance); throw new InvalidOperationException("CreateWindowExA failed"); }
            if (Native.QZMInit(m_hWnd, 0, name, null) != 1)
            {
                Native.QZMFini(); // a failed start may leave a messaging client behind
                DestroyWindow();
                throw new InvalidOperationException("QZMInit failed");
            }
            m_nextCheck = CheckInterval;
        }

        public void Dispose()
        {
            if (m_hWnd == IntPtr.Zero) return;
            Native.QZMFini();
            DestroyWindow();
        }

        void DestroyWindow()
        {
            MSG msg;
            while (Window.PeekMessage(out msg, m_hWnd)) { }
            Window.DestroyWindow(m_hWnd);
            Window.UnregisterClassA(m_className, Window.ModuleHandle());
            m_hWnd = IntPtr.Zero;
        }

        public bool Add(string id, string key, int mode = 0) { return Native.QZAddMsg(id, key, mode) == 1; }
        public void Remove(string id, string key) { Native.QZRemoveMsg(id, key); }
        public bool Connect(string id, int mode = 0) { return Native.QZMsgConnect(id, mode) == 1; }
        public void Disconnect(string id) { Native.QZMsgDisconnect(id); }

        static byte[] Field(string text, int width)
        {
            byte[] field = new byte[width];
            byte[] bytes = TextEncoding.GetBytes(text ?? "");
            if (bytes.Length >= width) throw new ArgumentException("at most " + (width - 1) + " bytes: " + text);
            Array.Copy(bytes, field, bytes.Length);
            return field;
        }

        // Sends a query and returns its cookie; throws when the library refused it.
        public uint Query(string bid, string key, int tradeDate, int resetSeed, int recCount)
        {
            var q = new MSGParamQuery { BID = Field(bid, 9), Key = Field(key, 19), TradeDate = tradeDate, ResetSeed = resetSeed, RecCount = recCount };
            UIntPtr cookie;
            if (Native.QZMQuery(ref q, out cookie) != 1) throw new InvalidOperationException("QZMQuery refused");
            return (uint)cookie.ToUInt64();
        }

        public bool Cancel(uint cookie) { return Native.QZMCancel(new UIntPtr(cookie)) == 1; }
        public bool Release(uint cookie) { return Native.QZMRelease(new UIntPtr(cookie)) == 1; }

        // The answer of a cookie once it has arrived and until it is released, else null.
        public Answer GetAnswer(uint cookie)
        {
            var info = new NorlenQueryInfo();
            int size = Marshal.SizeOf(typeof(NorlenQueryInfo));
            if (Native.QZMGetQueryInfo(new UIntPtr(cookie), ref info, size) != 1) return null;
            int total = info.RecSize * info.Count;
            byte[] all = new byte[total];
            if (Native.QZMGetQueryRecords(new UIntPtr(cookie), all, total) != 1) return null;
            var records = new byte[info.Count][];
            for (int i = 0; i < info.Count; ++i)
            {
                records[i] = new byte[info.RecSize];
                Array.Copy(all, i * info.RecSize, records[i], 0, info.RecSize);
            }
            return new Answer { Cookie = cookie, Value = info.Value, RecCount = info.RecCount, Count = info.Count, RecSize = info.RecSize, Rebuild = (char)info.Rebuild, Head = info.Head, Records = records };
        }

        // The kind-10 text's bytes, removed from the library; null when there is none.
        public byte[] TakeText(int id)
        {
            int length = Native.QZMGetTextLength(id);
            byte[] buffer = new byte[length];
            return Native.QZMTakeText(id, buffer, length) == 1 ? buffer : null;
        }

        // The counters since QZMInit, or null when the library is not started.
        public NorlenStats? Stats()
        {
            var stats = new NorlenStats { Recorded = new ulong[11] };
            int size = Marshal.SizeOf(typeof(NorlenStats));
            stats.cbSize = (uint)size;
            return Native.QZMGetStats(ref stats, size) == 1 ? stats : (NorlenStats?)null;
        }

        // Runs the message loop for up to `seconds` (0: only what is queued), or until
        // until(event) holds for one, and yields each event (Notification, Answer) as it is
        // received, so a foreach sees it at once. Nothing runs until the result is enumerated
        // (foreach, or ToList() for every event of those seconds at the end). The time is
        // checked after every message, so a feed faster than the caller does not hold it past
        // `seconds`.
        public IEnumerable<object> Pump(double seconds, Func<object, bool> until = null)
        {
            double deadline = m_clock.Elapsed.TotalSeconds + (seconds > 0 ? seconds : QueuedPass);
            while (true)
            {
                while (m_pending.Count > 0)
                {
                    object e = m_pending.Dequeue();
                    if (e is Exception) throw new InvalidOperationException("in the window procedure", (Exception)e);
                    yield return e;
                    if (until != null && until(e)) yield break;
                }
                double now = m_clock.Elapsed.TotalSeconds;
                if (now >= deadline) yield break;
                if (now >= m_nextCheck) { Native.QZMCheckConnect(); m_nextCheck = now + CheckInterval; }
                MSG msg;
                if (Window.PeekMessage(out msg, IntPtr.Zero))
                {
                    if (msg.message == Constants.WM_QUIT) yield break;
                    Window.Dispatch(ref msg);
                    continue;
                }
                if (seconds <= 0) yield break;
                Window.Wait((uint)(Math.Min(0.05, deadline - now) * 1000) + 1);
            }
        }

        // Pump(0) takes what is queued; under a feed that never pauses the queue is never empty,
        // so it stops after this long at the latest.
        const double QueuedPass = 0.05;

        // No exception may pass back into the window library: one is kept, and Pump throws it
        // on the caller's side.
        IntPtr WindowProcedure(IntPtr hWnd, uint msg, UIntPtr wParam, IntPtr lParam)
        {
            try
            {
                var parameters = new MessageParameters(wParam, lParam);
                if (msg == Constants.WM_QZNOTIFY) { m_pending.Enqueue(Pull(parameters.Value, parameters.Slot)); return IntPtr.Zero; }
                if (msg == Constants.WM_QZREQNOTIFY)
                {
                    uint cookie = parameters.Cookie;
                    Answer answer = GetAnswer(cookie);
                    if (answer != null)
                    {
                        if (AutoRelease) Release(cookie);
                        m_pending.Enqueue(answer);
                    }
                    return IntPtr.Zero;
                }
            }
            catch (Exception e)
            {
                m_pending.Enqueue(e);
                return IntPtr.Zero;
            }
            return Window.DefWindowProcA(hWnd, msg, wParam, lParam);
        }

        public static string Text(byte[] field)
        {
            int length = Array.IndexOf(field, (byte)0);
            return TextEncoding.GetString(field, 0, length < 0 ? field.Length : length);
        }

        Notification Pull(int wParam, int slot)
        {
            if (wParam == Constants.NORLEN_KIND_TEXT)
            {
                byte[] data = TakeText(slot);
                return new Notification { Kind = wParam, Slot = slot, Data = data, Text = data == null ? null : TextEncoding.GetString(data) };
            }
            byte[] buffer = new byte[Constants.NORLEN_PAYLOAD_CAPACITY];
            int kind;
            Native.QZMGetNotify(slot, buffer, out kind); // decode by the kind pulled: the slot may hold a newer record
            var n = new Notification { Kind = kind, Slot = slot };
            switch (kind)
            {
                case 0: { var r = Layouts.Read<NotifyTextValues>(buffer); n.Key = Text(r.Key); n.Values = new[] { r.Value1, r.Value2 }; n.Text = Text(r.Text); break; }
                case 1: case 2: case 4: { var r = Layouts.Read<NotifyKeyValue>(buffer); n.Id = Text(r.Id); n.Key = Text(r.Key); n.Values = new[] { r.Value }; break; }
                case 3: { var r = Layouts.Read<NotifyKeyValues>(buffer); n.Id = Text(r.Id); n.Key = Text(r.Key); n.Values = new[] { r.Value1, r.Value2 }; break; }
                case 5: case 8: { var r = Layouts.Read<NotifyKeyText>(buffer); n.Id = Text(r.Id); n.Key = Text(r.Key); n.Text = Text(r.Text); break; }
                case 9: { var r = Layouts.Read<NotifyKeyShortText>(buffer); n.Id = Text(r.Id); n.Key = Text(r.Key); n.Values = new[] { r.Value }; n.Text = Text(r.ShortText); break; }
            }
            return n;
        }
    }
}
