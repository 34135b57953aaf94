// What the C sample of the README does: one symbol, one query, three seconds of messages.
using System;
using Norlen;

static class Sample
{
    static int Main(string[] args)
    {
        double seconds = args.Length > 0 ? double.Parse(args[0], System.Globalization.CultureInfo.InvariantCulture) : 3.0;
        using (var client = new Client("example"))
        {
            client.Add("DEMO", "ALPHA");
            client.Query("DEMO", "ALPHA", 20261222, 1, 5);
            foreach (object e in client.Pump(seconds))
            {
                var n = e as Notification;
                if (n != null && n.Kind == Constants.NORLEN_KIND_KEY_VALUE_1)
                    Console.WriteLine("{0}/{1} = {2}", n.Id, n.Key, n.Values[0]);
                var a = e as Answer;
                if (a != null) Console.WriteLine("answer: {0} records", a.Count);
            }
        }
        return 0;
    }
}
