// Tests of the C# binding against the Linux library on the simulator. Every failed check is
// printed and the run ends with 1. The layouts and exports are compared with the tables that
// norlen.h gives the C compiler (NORLEN_LAYOUTS, NORLEN_EXPORTS).
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text;
using Norlen;

static class Sim
{
    const string L = "plexom";
    [DllImport(L)] public static extern void PlexomSim_Reset();
    [DllImport(L)] public static extern void PlexomSim_SetStatus(string op, IntPtr status);
    [DllImport(L)] public static extern void PlexomSim_SetAutoAnswer(int on);
    [DllImport(L)] public static extern IntPtr PlexomSim_Notify(int slot, byte[] t1, int n1, byte[] t2, int n2, byte[] t3, int n3, IntPtr i1, IntPtr i2);
    [DllImport(L)] public static extern IntPtr PlexomSim_Complete(UIntPtr cookie, IntPtr status, IntPtr value, byte[] data, UIntPtr length);

    public static long Notify(int slot, string t1 = "", string t2 = "", string t3 = "", long i1 = 0, long i2 = 0)
    {
        byte[] b1 = Encoding.ASCII.GetBytes(t1), b2 = Encoding.ASCII.GetBytes(t2), b3 = Encoding.ASCII.GetBytes(t3);
        return PlexomSim_Notify(slot, b1, b1.Length, b2, b2.Length, b3, b3.Length, new IntPtr(i1), new IntPtr(i2)).ToInt64();
    }
}

static class NorlenTest
{
    static int s_failures;
    static string s_case = "";

    static void Check(bool ok, string what)
    {
        if (ok) return;
        ++s_failures;
        Console.WriteLine("FAILED {0}: {1}", s_case, what);
    }

    static void Equal<T>(T expected, T actual, string what)
    {
        Check(EqualityComparer<T>.Default.Equals(expected, actual), string.Format("{0}: expected {1}, got {2}", what, expected, actual));
    }

    // ---- layouts and exports against the C tables ----

    static readonly Type[] Structs = {
        typeof(NotifyRecord), typeof(NotifyTextValues), typeof(NotifyKeyValue), typeof(NotifyKeyValues),
        typeof(NotifyKeyText), typeof(NotifyKeyShortText), typeof(MSGParamQuery), typeof(NorlenQueryInfo),
        typeof(NorlenStats), typeof(MsgHeader), typeof(MSG), typeof(WNDCLASSA) };

    static int FieldWidth(FieldInfo field)
    {
        var marshal = (MarshalAsAttribute)field.GetCustomAttributes(typeof(MarshalAsAttribute), false).FirstOrDefault();
        if (marshal != null && marshal.Value == UnmanagedType.ByValArray)
            return marshal.SizeConst * Marshal.SizeOf(field.FieldType.GetElementType());
        if (field.FieldType == typeof(string) || typeof(Delegate).IsAssignableFrom(field.FieldType)) return IntPtr.Size;
        return Marshal.SizeOf(field.FieldType);
    }

    static void Layouts(string path)
    {
        s_case = "layouts";
        var sizes = new Dictionary<string, int>();
        var fields = new Dictionary<string, List<string>>();
        var kinds = new Dictionary<int, int>();
        var consts = new Dictionary<string, long>();
        var ctypes = new Dictionary<string, int>();
        foreach (string line in File.ReadAllLines(path))
        {
            string[] w = line.Split(' ');
            switch (w[0])
            {
                case "struct": sizes[w[1]] = int.Parse(w[2]); fields[w[1]] = new List<string>(); break;
                case "field": fields[w[1]].Add(w[2] + " " + w[3] + " " + w[4]); break;
                case "kind": kinds[int.Parse(w[1])] = int.Parse(w[2]); break;
                case "const": consts[w[1]] = long.Parse(w[2]); break;
                case "ctype": ctypes[w[1]] = int.Parse(w[2]); break;
            }
        }
        Equal(string.Join(",", sizes.Keys.OrderBy(k => k, StringComparer.Ordinal)),
              string.Join(",", Structs.Select(t => t.Name).OrderBy(k => k, StringComparer.Ordinal)), "structs declared");
        foreach (Type t in Structs)
        {
            if (!sizes.ContainsKey(t.Name)) continue;
            Equal(sizes[t.Name], Marshal.SizeOf(t), t.Name + " size");
            var ours = t.GetFields(BindingFlags.Public | BindingFlags.Instance)
                        .Select(f => f.Name + " " + Marshal.OffsetOf(t, f.Name).ToInt64() + " " + FieldWidth(f)).ToList();
            Equal(string.Join("; ", fields[t.Name]), string.Join("; ", ours), t.Name + " fields");
        }
        foreach (var k in kinds) Equal(k.Value, Constants.PayloadLength(k.Key), "payload length of kind " + k.Key);
        foreach (var c in consts)
        {
            FieldInfo f = typeof(Constants).GetField(c.Key);
            Check(f != null, "constant " + c.Key + " declared");
            if (f != null) Equal(c.Value, Convert.ToInt64(f.GetValue(null)), c.Key);
        }
        Equal(ctypes["unsigned_long"], UIntPtr.Size, "cookie width (unsigned long)");
        Equal(ctypes["long"], IntPtr.Size, "long width");
        Equal(ctypes["pointer"], IntPtr.Size, "pointer width");
        Equal(ctypes["WPARAM"], UIntPtr.Size, "WPARAM width");
        Equal(ctypes["LPARAM"], IntPtr.Size, "LPARAM width");
    }

    static string Word(Type t)
    {
        if (t == typeof(void)) return "0";
        if (t.IsByRef || t.IsArray || t == typeof(string)) return "*" + IntPtr.Size;
        if (t == typeof(IntPtr) || t == typeof(UIntPtr)) return IntPtr.Size.ToString();
        return Marshal.SizeOf(t).ToString();
    }

    // Each export's argument count and widths. A C pointer must be a ref, out, array or string
    // here, except a handle (void*), which is an IntPtr of the same width.
    static void Exports(string path)
    {
        s_case = "exports";
        var ours = typeof(Native).GetMethods(BindingFlags.Public | BindingFlags.Static)
                                 .Where(m => m.GetCustomAttributes(typeof(DllImportAttribute), false).Length > 0)
                                 .ToDictionary(m => m.Name);
        var header = File.ReadAllLines(path).Select(l => l.Split(' ')).ToList();
        Equal(string.Join(",", header.Select(w => w[1]).OrderBy(n => n, StringComparer.Ordinal)),
              string.Join(",", ours.Keys.OrderBy(n => n, StringComparer.Ordinal)), "exports declared");
        foreach (string[] w in header)
        {
            MethodInfo m;
            if (!ours.TryGetValue(w[1], out m)) continue;
            var words = new List<string> { Word(m.ReturnType) };
            words.AddRange(m.GetParameters().Select(p => Word(p.ParameterType)));
            var expected = w.Skip(2).ToList();
            for (int i = 0; i < expected.Count && i < words.Count; ++i)
                if (expected[i].StartsWith("*") && !words[i].StartsWith("*")) words[i] = "*" + words[i]; // a handle
            Equal(string.Join(" ", expected), string.Join(" ", words), w[1]);
            var import = (DllImportAttribute)m.GetCustomAttributes(typeof(DllImportAttribute), false)[0];
            Equal(CallingConvention.StdCall, import.CallingConvention, w[1] + " convention");
        }
    }

    // ---- the client against the simulator ----

    static Notification[] Expected()
    {
        return new[] {
            new Notification { Kind = 0, Key = "KEY0", Values = new[] { 11, -12 }, Text = "text and values" },
            new Notification { Kind = 1, Id = "ID1", Key = "KEY1", Values = new[] { 101 } },
            new Notification { Kind = 2, Id = "ID2", Key = "KEY2", Values = new[] { -202 } },
            new Notification { Kind = 3, Id = "ID3", Key = "KEY3", Values = new[] { 301, 302 } },
            new Notification { Kind = 4, Id = "ABCDEFGH", Key = "KEY4567890123456", Values = new[] { int.MaxValue } },
            new Notification { Kind = 5, Id = "ID5", Key = "KEY5", Text = new string('T', 255) },
            new Notification { Kind = 8, Id = "ID8", Key = "KEY8", Text = "QUOTE 1 / 2" },
            new Notification { Kind = 9, Id = "ID9", Key = "KEY9", Values = new[] { -909 }, Text = new string('S', 32) } };
    }

    static void EveryKind(Client client)
    {
        s_case = "every kind";
        Sim.Notify(0, "text and values", "KEY0", "", 11, -12);
        Sim.Notify(1, "ID1", "KEY1", "", 101);
        Sim.Notify(2, "ID2", "KEY2", "", -202);
        Sim.Notify(3, "ID3", "KEY3", "", 301, 302);
        Sim.Notify(4, "ABCDEFGH", "KEY4567890123456", "", int.MaxValue);
        Sim.Notify(7, "ID5", "KEY5", new string('T', 255));
        Sim.Notify(8, "ID8", "KEY8", "QUOTE 1 / 2");
        Sim.Notify(10, "ID9", "KEY9", new string('S', 32), -909);
        var got = client.Pump(0.5).Cast<Notification>().ToList();
        Notification[] expected = Expected();
        Equal(expected.Length, got.Count, "notifications");
        for (int i = 0; i < expected.Length && i < got.Count; ++i)
        {
            var e = expected[i];
            var g = got[i];
            Equal(e.Kind + "|" + e.Id + "|" + e.Key + "|" + string.Join(",", e.Values.Select(v => v.ToString()).ToArray()) + "|" + e.Text,
                  g.Kind + "|" + g.Id + "|" + g.Key + "|" + string.Join(",", g.Values.Select(v => v.ToString()).ToArray()) + "|" + g.Text,
                  "notification " + i);
        }
    }

    // Pump hands each event on as it arrives: a notification scripted while the loop body
    // handles the first one is received by the same Pump.
    static void Streams(Client client)
    {
        s_case = "pump streams";
        Sim.Notify(1, "ID1", "FIRST", "", 1);
        var keys = new List<string>();
        foreach (object e in client.Pump(2.0, e => ((Notification)e).Key == "SECOND"))
        {
            keys.Add(((Notification)e).Key);
            if (keys.Count == 1) Sim.Notify(1, "ID1", "SECOND", "", 2);
        }
        Equal("FIRST,SECOND", string.Join(",", keys.ToArray()), "events as they arrive");
    }

    static void TextAndCounters(Client client)
    {
        s_case = "text and counters";
        byte[] data = Encoding.ASCII.GetBytes("NEWS with a zero\0 inside").Concat(Enumerable.Range(0, 256).Select(i => (byte)i)).ToArray();
        Sim.PlexomSim_Notify(9, data, data.Length, null, 0, null, 0, new IntPtr(1), new IntPtr(data.Length));
        Sim.Notify(5); // a keep-alive posts nothing
        var got = client.Pump(0.5).Cast<Notification>().ToList();
        Equal(1, got.Count, "one text message");
        if (got.Count == 1)
        {
            Equal(10, got[0].Kind, "kind");
            Check(got[0].Data != null && got[0].Data.SequenceEqual(data), "the text's bytes, zero bytes included");
            Check(client.TakeText(got[0].Slot) == null, "a taken text is gone");
        }
        NorlenStats? stats = client.Stats();
        Check(stats.HasValue, "counters while started");
        if (!stats.HasValue) return;
        NorlenStats s = stats.Value;
        Equal((uint)Marshal.SizeOf(typeof(NorlenStats)), s.cbSize, "cbSize");
        Equal("1,1,1,1,1,1,0,0,1,1,1", string.Join(",", s.Recorded.Select(v => v.ToString()).ToArray()), "recorded per kind");
        Equal(1ul, s.KeepAlives, "keep-alives");
        Equal(9ul, s.Posted, "posted");
        Equal(1ul, s.TextsTaken, "texts taken");
    }

    static Answer AnswerOf(Client client, uint cookie)
    {
        var answers = client.Pump(5.0, e => e is Answer).OfType<Answer>().ToList();
        Equal(1, answers.Count, "one answer");
        if (answers.Count == 0) return null;
        Equal(cookie, answers[0].Cookie, "its cookie");
        return answers[0];
    }

    static void Query(Client client)
    {
        s_case = "query";
        uint cookie = client.Query("DEMO", "ALPHA", 20261222, 1, 5);
        Check(cookie > 0, "a cookie");
        Answer a = AnswerOf(client, cookie);
        if (a == null) return;
        Equal("5 1 5 5 16", string.Format("{0} {1} {2} {3} {4}", a.Value, a.Rebuild, a.RecCount, a.Count, a.RecSize), "value rebuild reccount count recsize");
        Equal("DEMO", Client.Text(a.Head.Take(9).ToArray()), "head BID");
        Equal("ALPHA", Client.Text(a.Head.Skip(9).ToArray()), "head Key");
        for (int i = 0; i < a.Records.Length; ++i)
        {
            Equal(i, BitConverter.ToInt32(a.Records[i], 0), "record number");
            Equal(20261222, BitConverter.ToInt32(a.Records[i], 4), "record trade date");
        }
        Check(client.GetAnswer(cookie) == null, "released on its message");

        s_case = "empty answer kept";
        client.AutoRelease = false;
        Sim.PlexomSim_SetAutoAnswer(0);
        cookie = client.Query("B", "K", 1, 1, 1);
        Sim.PlexomSim_Complete(new UIntPtr(cookie), IntPtr.Zero, new IntPtr(7), null, UIntPtr.Zero);
        a = AnswerOf(client, cookie);
        if (a == null) return;
        Equal("7 0 0", a.Value + " " + a.Count + " " + a.Records.Length, "value count records");
        Check(a.Head.All(b => b == 0), "a zero head");
        Check(client.GetAnswer(cookie) != null, "kept until released");
        Check(client.Release(cookie), "released");
        Check(client.GetAnswer(cookie) == null, "gone once released");

        s_case = "refused query";
        Sim.PlexomSim_SetStatus("ExecReq", new IntPtr(-1));
        bool thrown = false;
        try { client.Query("B", "K", 1, 1, 1); } catch (InvalidOperationException) { thrown = true; }
        Check(thrown, "a refused query throws");
    }

    // ---- message parameters as each process receives them ----

    // wParam and lParam as the window procedure gets them, and the numbers they must give. A
    // 64-bit window gets a 32-bit library's lParam sign-extended and its wParam zero-extended;
    // the 64-bit Linux library posts in its own process, a negative value sign-extended in
    // wParam; a 32-bit process gets the 32 bits as they are (here widened as IntPtr(int) and
    // UIntPtr(uint) widen them).
    static readonly object[][] ParameterCases = {
        // case, wParam, lParam, Value, Cookie, Slot
        new object[] { "64-bit window: cookie 0x80000000", new UIntPtr(3), new IntPtr(unchecked((long)0xFFFFFFFF80000000)), 3, 0x80000000u, int.MinValue },
        new object[] { "64-bit window: cookie 0xFFFFFFFF", new UIntPtr(3), new IntPtr(-1L), 3, 0xFFFFFFFFu, -1 },
        new object[] { "64-bit window: completion value -1", new UIntPtr(0xFFFFFFFFul), new IntPtr(7), -1, 7u, 7 },
        new object[] { "64-bit window: completion value -2^31", new UIntPtr(0x80000000ul), new IntPtr(7), int.MinValue, 7u, 7 },
        new object[] { "64-bit Linux library: cookie 0xFFFFFFFF", new UIntPtr(0), new IntPtr(0xFFFFFFFFL), 0, 0xFFFFFFFFu, -1 },
        new object[] { "64-bit Linux library: completion value -1", new UIntPtr(ulong.MaxValue), new IntPtr(7), -1, 7u, 7 },
        new object[] { "64-bit Linux library: completion value -2^31", new UIntPtr(0xFFFFFFFF80000000ul), new IntPtr(7), int.MinValue, 7u, 7 },
        new object[] { "32-bit process: cookie 0x80000000, value -1", new UIntPtr(0xFFFFFFFFu), new IntPtr(int.MinValue), -1, 0x80000000u, int.MinValue },
        new object[] { "32-bit process: cookie 0xFFFFFFFF, value -2^31", new UIntPtr(0x80000000u), new IntPtr(-1), int.MinValue, 0xFFFFFFFFu, -1 },
        new object[] { "kind 10 and its text id", new UIntPtr(10), new IntPtr(4096), 10, 4096u, 4096 },
        new object[] { "the last slot", new UIntPtr(1), new IntPtr(1023), 1, 1023u, 1023 },
    };

    static void Parameters()
    {
        foreach (object[] c in ParameterCases)
        {
            s_case = "message parameters, " + c[0];
            MessageParameters p;
            try { p = new MessageParameters((UIntPtr)c[1], (IntPtr)c[2]); }
            catch (Exception e) { Check(false, e.GetType().Name + ": " + e.Message); continue; }
            Equal((int)c[3], p.Value, "value (kind or completion value)");
            Equal((uint)c[4], p.Cookie, "cookie");
            Equal((int)c[5], p.Slot, "slot or text id");
        }
    }

    static int Main()
    {
        Parameters();
        Layouts(Environment.GetEnvironmentVariable("NORLEN_LAYOUTS"));
        Exports(Environment.GetEnvironmentVariable("NORLEN_EXPORTS"));
        Client kept;
        using (var client = new Client("dotnet test"))
        {
            kept = client;
            Sim.PlexomSim_Reset(); // the generated feed off: only what a test scripts arrives
            EveryKind(client);
            TextAndCounters(client); // the counters since QZMInit: before any other case
            Streams(client);
            Sim.PlexomSim_Reset();
            Query(client);
        }
        s_case = "dispose";
        Check(kept.Stats() == null, "Dispose stops the library");
        Sim.PlexomSim_Reset();
        Console.WriteLine(s_failures == 0 ? "all checks passed" : s_failures + " checks failed");
        return s_failures == 0 ? 0 : 1;
    }
}
