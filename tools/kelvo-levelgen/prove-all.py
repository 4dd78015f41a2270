#!/usr/bin/env python3
"""Proves every level and course hole, regenerating the ones the solver cannot prove.

Round 1 solves the given holes (default: all 1000 levels and 45 course holes), keeping
proofs that still replay. Every hole that fails gets the next variant in
content/proofs/variants.json, kelvo-levelgen writes it anew, and the next round solves just
those. Usage: prove-all.py [--build build] [--jobs N] [--rounds 4] [--ids 19,21,C203]
"""
import argparse, json, os, re, subprocess, sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTENT = os.path.join(ROOT, "content")

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    ap.add_argument("--rounds", type=int, default=4)
    ap.add_argument("--ids", default="")
    ap.add_argument("--regenerate-first", action="store_true",
                    help="the given holes are known to fail: give them their next variant before solving")
    a = ap.parse_args()
    solve = os.path.join(a.build, "tools", "kelvo-solve", "kelvo-solve")
    gen = os.path.join(a.build, "tools", "kelvo-levelgen", "kelvo-levelgen")
    vfile = os.path.join(CONTENT, "proofs", "variants.json")
    ids = a.ids or ",".join([str(n) for n in range(1, 1001)] +
                            ["C%d%02d" % (c, h) for c in range(1, 6) for h in range(1, 10)])
    def bump(failed):
        variants = json.load(open(vfile)) if os.path.exists(vfile) else {}
        for f in failed:
            variants[f] = variants.get(f, 0) + 1
        with open(vfile, "w") as fh:
            json.dump(dict(sorted(variants.items(), key=lambda kv: (kv[0][0] == "C", int(kv[0].lstrip("C"))))), fh)
            fh.write("\n")
        subprocess.run([gen, "--content-dir", CONTENT], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    if a.regenerate_first and a.ids:
        bump(a.ids.split(","))
    for rnd in range(1, a.rounds + 1):
        print("round %d: %d holes" % (rnd, ids.count(",") + 1), flush=True)
        out = subprocess.run([solve, "--content-dir", CONTENT, "--jobs", str(a.jobs), "--ids", ids, "solve",
                              "--only-missing"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
        failed = []
        for line in out.splitlines():
            m = re.match(r"(level (\d+)|course (\d)-(\d)) FAIL", line)
            if m:
                failed.append(m.group(2) if m.group(2) else "C%s%02d" % (m.group(3), int(m.group(4))))
        print("round %d: %d failed %s" % (rnd, len(failed), " ".join(failed)), flush=True)
        if not failed:
            return 0
        if rnd < a.rounds:
            bump(failed)
        ids = ",".join(failed)
    return 1


if __name__ == "__main__":
    sys.exit(main())
