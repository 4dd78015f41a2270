#!/usr/bin/env python3
"""Makes the holes of weak levels again and keeps a new hole only where its line holds better.

For each given level the next variant (content/proofs/variants.json) is tried in a scratch
copy of the content folder: kelvo-levelgen writes the hole, `kelvo-solve solve` proves it
(one stroke on a hole-in-one level, through the box on a treasure level), `kelvo-solve
window` measures its line and `kelvo-solve robust --for-hand` looks for a steadier one. A
new hole replaces the shipped one only when its line's window beats the shipped line's by
--margin; then its variant goes into content/proofs/variants.json, kelvo-levelgen writes the
course files again (the other levels keep their bytes) and the new proof is copied in and
replayed against the shipped content. The level's three-star count never changes: it comes
from the level number.

Levels a mission of the server's catalogue names are refused (the mission's target was set
from the shipped hole), and so are the levels --keep lists.

Usage: regenerate-weak.py --ids 828,914 [--build build] [--jobs 6] [--margin 0.1]
                          [--keep 354,401] [--dry-run]
"""
import argparse, json, os, re, shutil, subprocess, sys, tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTENT = os.path.join(ROOT, "content")
MISSIONS = os.path.join(ROOT, "server", "kelvo-server", "DefaultMissions.inc")


def mission_levels():
    out = set()
    if os.path.exists(MISSIONS):
        for line in open(MISSIONS):
            m = re.match(r"\s*\{\s*\d+\s*,\s*-?\d+\s*,\s*(\d+)\s*,", line)
            if m:
                out.add(int(m.group(1)))
    return out


def proof(content, n):
    try:
        with open(os.path.join(content, "proofs", "level_%04d.json" % n)) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def write_variants(path, variants):
    with open(path, "w") as fh:
        json.dump(dict(sorted(variants.items(), key=lambda kv: (kv[0][0] == "C", int(kv[0].lstrip("C"))))), fh)
        fh.write("\n")


def run(cmd, what):
    """Runs a tool, its progress bar passed through, its per-level lines returned."""
    print("regenerate-weak: %s" % what, flush=True)
    r = subprocess.run(cmd, stdout=subprocess.PIPE, text=True)
    return r.stdout.splitlines()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ids", required=True)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--margin", type=float, default=0.1, help="how much more the new line must hold (share)")
    ap.add_argument("--keep", default="", help="levels never to regenerate (tests or pictures name them)")
    ap.add_argument("--dry-run", action="store_true", help="report what would change, change nothing")
    a = ap.parse_args()
    solve = os.path.join(a.build, "tools", "kelvo-solve", "kelvo-solve")
    gen = os.path.join(a.build, "tools", "kelvo-levelgen", "kelvo-levelgen")
    for tool in (solve, gen):
        if not os.access(tool, os.X_OK):
            print("regenerate-weak: %s is missing; build first" % tool, file=sys.stderr)
            return 2
    keep = {int(x) for x in a.keep.split(",") if x}
    missions = mission_levels()
    ids = []
    for x in a.ids.split(","):
        if not x:
            continue
        n = int(x)
        if n in missions:
            print("regenerate-weak: level %d skipped: a mission names it" % n)
        elif n in keep:
            print("regenerate-weak: level %d skipped: kept (--keep)" % n)
        elif proof(CONTENT, n) is None:
            print("regenerate-weak: level %d skipped: no shipped proof" % n)
        else:
            ids.append(n)
    if not ids:
        print("regenerate-weak: nothing to do")
        return 0
    vfile = os.path.join(CONTENT, "proofs", "variants.json")
    variants = json.load(open(vfile)) if os.path.exists(vfile) else {}
    with tempfile.TemporaryDirectory(prefix="kelvo-regen-") as tmp:
        scratch = os.path.join(tmp, "content")
        shutil.copytree(CONTENT, scratch)
        tried = dict(variants)
        for n in ids:
            tried[str(n)] = variants.get(str(n), 0) + 1
        write_variants(os.path.join(scratch, "proofs", "variants.json"), tried)
        subprocess.run([gen, "--content-dir", scratch], check=True, stdout=subprocess.DEVNULL)
        idlist = ",".join(map(str, ids))
        common = [solve, "--content-dir", scratch, "--jobs", str(a.jobs), "--ids"]
        solved = [int(m.group(1)) for m in
                  (re.match(r"level (\d+) ok", l) for l in run(common + [idlist, "solve"], "solving %d new holes" % len(ids)))
                  if m]
        if solved:
            sl = ",".join(map(str, solved))
            run(common + [sl, "window"], "measuring %d new lines" % len(solved))
            run(common + [sl, "robust", "--below", "0.5", "--search-samples", "32", "--for-hand", "--alts", "0",
                          "--rounds", "4", "--missions", MISSIONS], "steadier lines for the new holes")
        accepted = []
        print("level | variant | strokes before → after | window before → after | kept")
        for n in ids:
            old, new = proof(CONTENT, n), proof(scratch, n)
            ow = (old.get("window") or {}).get("star3", 0.0)
            if n not in solved or not new or "window" not in new:
                print("%d | %s | %d → – | %d %% → – | no: the new hole was not proven" %
                      (n, tried[str(n)], old["strokes"], round(ow * 100)))
                continue
            nw = new["window"]["star3"]
            ok = nw >= ow + a.margin
            print("%d | %d | %d → %d | %d %% → %d %% | %s" % (n, tried[str(n)], old["strokes"], new["strokes"],
                                                            round(ow * 100), round(nw * 100), "yes" if ok else "no"))
            if ok:
                accepted.append(n)
        print("regenerate-weak: %d of %d holes made again hold better" % (len(accepted), len(ids)))
        if a.dry_run or not accepted:
            return 0
        for n in accepted:
            variants[str(n)] = tried[str(n)]
            shutil.copyfile(os.path.join(scratch, "proofs", "level_%04d.json" % n),
                            os.path.join(CONTENT, "proofs", "level_%04d.json" % n))
    write_variants(vfile, variants)
    subprocess.run([gen, "--content-dir", CONTENT], check=True, stdout=subprocess.DEVNULL)
    al = ",".join(map(str, accepted))
    lines = run([solve, "--content-dir", CONTENT, "--jobs", str(a.jobs), "--ids", al, "replay"],
                "replaying the %d new proofs in the shipped content" % len(accepted))
    bad = [l for l in lines if " ok" not in l or "path hash" in l]
    for l in bad:
        print("regenerate-weak: " + l, file=sys.stderr)
    print("regenerate-weak: regenerated %s" % al)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
