"""Prints the benchmark's one table from Google Benchmark's JSON, the Win32
editing runs, the peak memory run and the start-up figures, with each target
of the benchmark."""
import json
import sys


def medians(path):
    runs = json.load(open(path))["benchmarks"]
    out = {}
    for r in runs:
        if r.get("aggregate_name", "median") == "median":
            # run_name carries the options: "edit/16M/min_time:3.000/manual_time"
            name = "/".join(p for p in r.get("run_name", r["name"]).split("/")
                            if ":" not in p and p not in ("real_time", "manual_time"))
            out[name] = r
    return out


def seconds(r):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[r["time_unit"]]
    return r["real_time"] * scale


def fmt_time(s):
    for unit, f in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6)):
        if s >= f:
            return "%.3g %s" % (s / f, unit)
    return "%.3g ns" % (s / 1e-9)


def main(argv):
    results = medians(argv[1])
    peak = dict(kv.split("=") for kv in open(argv[2]).read().split())
    win32 = None
    if "--win32" in argv:
        win32 = {}
        for line in open(argv[argv.index("--win32") + 1]):
            name, *fields = line.split()
            win32[name] = {k: float(v) for k, v in (f.split("=") for f in fields)}
    startup = None
    if "--startup" in argv:
        startup = dict(kv.split("=") for kv in open(argv[argv.index("--startup") + 1]).read().split())

    rows = [("case", "bytes", "median time", "throughput", "vs floor")]
    per_byte, cpu_per_byte = {}, {}
    for size in ("realistic", "64K", "1M", "16M"):
        r = results["edit/" + size]
        n = int(r["file_bytes"])
        te, tf = r["edit_s"], r["floor_s"]
        per_byte[size] = te / n
        cpu_per_byte[size] = r["edit_cpu_s"] / n
        rows.append(("editing run, " + size, str(n), fmt_time(te), "%.1f MB/s" % (n / te / 1e6),
                     "%.2fx" % (te / tf)))
        rows.append(("  its CPU time", "", fmt_time(r["edit_cpu_s"]), "%.1f MB/s" % (n / r["edit_cpu_s"] / 1e6),
                     "%.2fx" % (r["edit_cpu_s"] / r["floor_cpu_s"])))
        rows.append(("  floor (read + save), " + size, str(n), fmt_time(tf),
                     "%.1f MB/s" % (n / tf / 1e6), ""))
    win32_per_byte = {}
    for size in ("realistic", "64K", "1M", "16M") if win32 else ():
        r = win32[size]
        n, te, tf = int(r["bytes"]), r["edit_s"], r["floor_s"]
        win32_per_byte[size] = te / n
        tj = r.get("journal_s", tf)
        rows.append(("Win32 editing run under Wine, " + size, str(n), fmt_time(te), "%.1f MB/s" % (n / te / 1e6),
                     "%.2fx" % (te / tj)))
        rows.append(("  Win32 floor (read + journal + in place), " + size, str(n), fmt_time(tj),
                     "%.1f MB/s" % (n / tj / 1e6), ""))
        rows.append(("  Win32 rename floor (read + save), " + size, str(n), fmt_time(tf),
                     "%.1f MB/s" % (n / tf / 1e6), "%.2fx" % (te / tf)))
    ft, sp = results["FormatText %d"], results["snprintf %d"]
    rows.append(("FormatText \"%d\"", "", fmt_time(seconds(ft)), "", "%.2fx snprintf" % (seconds(ft) / seconds(sp))))
    rows.append(("snprintf \"%d\"", "", fmt_time(seconds(sp)), "", ""))
    fw = results["ToFullWidth mixed 64K"]
    rows.append(("ToFullWidth, mixed text", "65536", fmt_time(seconds(fw)),
                 "%.1f MB/s" % (fw["bytes_per_second"] / 1e6), ""))
    file_bytes, run_kb = int(peak["file_bytes"]), int(peak["run_kb"])
    rows.append(("peak memory, 16M editing run", str(file_bytes), "%.1f MB" % (run_kb * 1024 / 1e6),
                 "", "%.2fx file" % (run_kb * 1024 / file_bytes)))
    if startup:
        rows.append(("start-up under Wine, plixcfg.exe", "", "%s ms" % startup["plixcfg_ms"], "",
                     "%.2fx minimal" % (float(startup["plixcfg_ms"]) / float(startup["minimal_ms"]))))
        rows.append(("  minimal dialog exe", "", "%s ms" % startup["minimal_ms"], "", ""))
        if "template_ms" in startup:
            rows.append(("  bare exe with plixcfg's template", "", "%s ms" % startup["template_ms"], "",
                         "%.2fx minimal" % (float(startup["template_ms"]) / float(startup["minimal_ms"]))))

    widths = [max(len(r[i]) for r in rows) for i in range(5)]
    for i, r in enumerate(rows):
        print("  ".join(c.ljust(w) if k == 0 else c.rjust(w) for k, (c, w) in enumerate(zip(r, widths))))
        if i == 0:
            print("  ".join("-" * w for w in widths))

    def ratio(r):
        return r["edit_s"] / r.get("journal_s", r["floor_s"])

    # The goals: the realistic file near its floor on both halves, and a
    # cost per byte that does not grow with the file. The 16M ratios and
    # the peak memory are in the table as information.
    checks = [("editing run within 1.2x of the floor (realistic file)", ratio(results["edit/realistic"]), 1.2),
              ("time per byte, 16M vs 64K, not growing", per_byte["16M"] / per_byte["64K"], 1.0)]
    if win32:
        checks += [("Win32 editing run within 1.2x of its floor (realistic file)", ratio(win32["realistic"]), 1.2),
                   ("Win32 time per byte, 16M vs 64K, not growing",
                    win32_per_byte["16M"] / win32_per_byte["64K"], 1.0)]
    if startup:
        checks.append(("start-up within 1.2x of the minimal dialog exe",
                       float(startup["plixcfg_ms"]) / float(startup["minimal_ms"]), 1.2))
        if "plixcfg_over_template" in startup:
            checks.append(("start-up within 1.05x of the bare exe with its template (per round)",
                           float(startup["plixcfg_over_template"]), 1.05))
    print()
    print("CPU time per byte, 16M vs 64K: %.2fx (1M vs 64K: %.2fx)" % (
        cpu_per_byte["16M"] / cpu_per_byte["64K"], cpu_per_byte["1M"] / cpu_per_byte["64K"]))
    for text, value, limit in checks:
        print("%-4s %s: %.2fx" % ("ok" if value <= limit else "MISS", text, value))


if __name__ == "__main__":
    main(sys.argv)
