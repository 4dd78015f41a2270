#!/usr/bin/env python3
"""Makes the holes of weak levels again and keeps a new hole only where its line holds better.

For each given level the next variant (content/proofs/variants.json) is tried in a scratch
copy of the content folder: kelvo-levelgen writes the hole, `kelvo-solve solve` proves it
(one stroke on a hole-in-one level, through the box on a treasure level), `kelvo-solve
window` measures its line and `kelvo-solve robust --for-hand` looks for a steadier one.

With --until X the variants are walked, one round per variant and all the levels still short
of X in each round, until the level's best new line holds at least X or --max-variant is
passed; without it only the next variant is tried. The best new hole of a level replaces the
shipped one when its line's window beats the shipped line's by --margin; then its variant
goes into content/proofs/variants.json, kelvo-levelgen writes the course files again (the
other levels keep their bytes) and the new proofs are copied in and replayed against the
shipped content. The level's three-star count never changes: it comes from the level number.

Levels never made again:
- levels 1-100 (the first levels teach; their contact sheet, tutorial and demo fixtures show
  them), the treasure and hole-in-one levels (their proofs must touch the box or hole in one),
  the levels the world pictures show (world-shots.py), the tournament's levels, and the levels
  tests play by number (354: a chicken and literal shots; 401: rotating segments and a stroke
  taken late), with the levels --keep adds; --also names levels of the first hundred, treasure
  levels and the pictures' levels to make again all the same (then make their contact sheet and
  world pictures again); the tournament's and the tests' levels stay as they are;
- a level a weekly mission names, unless the new line takes no more strokes than the mission
  asks for and the new hole has no chicken (the mission must stay clearable by its proof);
  the mission catalogue itself is left as it is.

Course holes are named as kelvo-solve names them (C308: course 3, hole 8); their variants are
the "C308" entries of variants.json and their holes content/coursescenes/C3/hole8.json.

Usage: regenerate-weak.py --ids 828,914,C308 [--until 0.5 --max-variant 6] [--build build] [--jobs 6]
                          [--also 20,96]
                          [--margin 0.1] [--keep 354,401] [--log out.json] [--dry-run]
"""
import argparse, json, os, re, shutil, subprocess, sys, tempfile, time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTENT = os.path.join(ROOT, "content")
MISSIONS = os.path.join(ROOT, "server", "kelvo-server", "DefaultMissions.inc")
# The world pictures' levels (world-shots.py), the tournament's levels and the levels tests
# play by number beyond the first hundred.
# The world pictures' levels, and the tournament's and tests' levels (never made again).
TESTS_AND_TOURNAMENT = {11, 12, 19, 42, 311, 354, 401}
ALWAYS_KEPT = {109, 131, 151, 174, 193} | TESTS_AND_TOURNAMENT


def mission_targets():
    """Level -> the fewest strokes any mission on it asks for."""
    out = {}
    if os.path.exists(MISSIONS):
        for line in open(MISSIONS):
            m = re.match(r"\s*\{\s*\d+\s*,\s*-?\d+\s*,\s*(\d+)\s*,\s*(\d+)\s*,", line)
            if m:
                lv, strokes = int(m.group(1)), int(m.group(2))
                out[lv] = min(strokes, out.get(lv, strokes))
    return out


def is_course(n):
    return isinstance(n, str)


def proof_name(n):
    """A level's proof file, or a course hole's ("C308": course 3, hole 8)."""
    return "course_%s.json" % n[1:] if is_course(n) else "level_%04d.json" % n


def proof(content, n):
    try:
        with open(os.path.join(content, "proofs", proof_name(n))) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def plans(content):
    """Level or course hole -> its plan (path, obstacles) as kelvo-levelgen wrote it."""
    out = {}
    try:
        with open(os.path.join(content, "proofs", "levels.json")) as f:
            out = {p["level"]: p for p in json.load(f)}
    except (OSError, ValueError):
        pass
    for c in range(1, 6):
        for h in range(1, 10):
            try:
                with open(os.path.join(content, "coursescenes", "C%d" % c, "hole%d.json" % h)) as f:
                    out["C%d%02d" % (c, h)] = json.load(f).get("plan", {})
            except (OSError, ValueError):
                pass
    return out


def order(n):
    return (is_course(n), int(n[1:]) if is_course(n) else n)


def write_variants(path, variants):
    with open(path, "w") as fh:
        json.dump(dict(sorted(variants.items(), key=lambda kv: (kv[0][0] == "C", int(kv[0].lstrip("C"))))), fh)
        fh.write("\n")


def run(cmd, what):
    """Runs a tool, its progress bar passed through, its per-level lines returned."""
    print("regenerate-weak: %s" % what, flush=True)
    r = subprocess.run(cmd, stdout=subprocess.PIPE, text=True)
    return r.stdout.splitlines()


def window_of(p):
    return (p.get("window") or {}).get("star3", 0.0) if p else 0.0


def try_variants(a, gen, solve, tried, ids):
    """One round: the given variants of `ids` made, proven, measured and searched in a scratch
    copy. Returns level -> (proof, plan) for the holes proven, and the scratch folder to keep
    proofs from (the caller removes it)."""
    tmp = tempfile.mkdtemp(prefix="kelvo-regen-")
    scratch = os.path.join(tmp, "content")
    shutil.copytree(CONTENT, scratch)
    write_variants(os.path.join(scratch, "proofs", "variants.json"), tried)
    subprocess.run([gen, "--content-dir", scratch], check=True, stdout=subprocess.DEVNULL)
    idlist = ",".join(map(str, ids))
    common = [solve, "--content-dir", scratch, "--jobs", str(a.jobs), "--ids"]
    solved = []
    for l in run(common + [idlist, "solve"], "solving %d new holes" % len(ids)):
        m = re.match(r"(?:level (\d+)|course (\d)-(\d+)) ok", l)
        if m:
            solved.append(int(m.group(1)) if m.group(1) else "C%s%02d" % (m.group(2), int(m.group(3))))
    if solved:
        sl = ",".join(map(str, solved))
        run(common + [sl, "window"], "measuring %d new lines" % len(solved))
        run(common + [sl, "robust", "--below", str(max(a.until, 0.5)), "--search-samples", "32", "--for-hand",
                      "--alts", str(a.alts), "--rounds", str(a.rounds), "--missions", MISSIONS],
            "steadier lines for the new holes")
    pl = plans(scratch)
    out = {}
    for n in solved:
        p = proof(scratch, n)
        if p and "window" in p:
            out[n] = (p, pl.get(n, {}))
    return out, scratch, tmp


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ids", required=True)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--margin", type=float, default=0.1, help="how much more the new line must hold (share)")
    ap.add_argument("--until", type=float, default=0.0,
                    help="walk the variants until the new line holds this share (default: the next variant only)")
    ap.add_argument("--max-variant", type=int, default=0, help="the highest variant --until tries (default: next + 3)")
    ap.add_argument("--alts", type=int, default=0, help="greedy lines the robust search tries beside the others")
    ap.add_argument("--rounds", type=int, default=4, help="the robust search's moves towards the middle")
    ap.add_argument("--keep", default="", help="more levels never to regenerate")
    ap.add_argument("--also", default="", help="levels to make again although one of the first hundred, a treasure "
                    "level or a picture's (its pictures and contact sheet are then to be made again; a treasure "
                    "level's new proof goes through its box as ever)")
    ap.add_argument("--log", default="", help="write every variant tried and its window to this JSON file")
    ap.add_argument("--dry-run", action="store_true", help="report what would change, change nothing")
    a = ap.parse_args()
    solve = os.path.join(a.build, "tools", "kelvo-solve", "kelvo-solve")
    gen = os.path.join(a.build, "tools", "kelvo-levelgen", "kelvo-levelgen")
    for tool in (solve, gen):
        if not os.access(tool, os.X_OK):
            print("regenerate-weak: %s is missing; build first" % tool, file=sys.stderr)
            return 2
    shipped_plans = plans(CONTENT)
    also = {int(x) for x in a.also.split(",") if x}
    keep = ({x.upper() if x[0] in "Cc" else int(x) for x in a.keep.split(",") if x} | ALWAYS_KEPT) - (also - TESTS_AND_TOURNAMENT)
    targets = mission_targets()
    ids = []
    for x in a.ids.split(","):
        if not x:
            continue
        n = x.upper() if x[0] in "Cc" else int(x)
        pl = shipped_plans.get(n, {})
        if n in keep:
            print("regenerate-weak: %s skipped: kept (pictures, tournament, tests or --keep)" % n)
        elif is_course(n):
            if proof(CONTENT, n) is None:
                print("regenerate-weak: %s skipped: no shipped proof" % n)
            elif pl.get("holeInOne"):
                print("regenerate-weak: %s skipped: a hole-in-one hole" % n)
            else:
                ids.append(n)
        elif n <= 100 and n not in also:
            print("regenerate-weak: level %d skipped: one of the first hundred" % n)
        elif pl.get("holeInOne") or (pl.get("treasure") and n not in also):
            print("regenerate-weak: level %d skipped: a treasure or hole-in-one level" % n)
        elif n in keep:
            print("regenerate-weak: level %d skipped: kept (pictures, tournament, tests or --keep)" % n)
        elif proof(CONTENT, n) is None:
            print("regenerate-weak: level %d skipped: no shipped proof" % n)
        else:
            ids.append(n)
    if not ids:
        print("regenerate-weak: nothing to do")
        return 0
    vfile = os.path.join(CONTENT, "proofs", "variants.json")
    variants = json.load(open(vfile)) if os.path.exists(vfile) else {}
    shipped = {n: proof(CONTENT, n) for n in ids}
    base = {n: variants.get(str(n), 0) for n in ids}
    top = a.max_variant if a.until > 0 and a.max_variant > 0 else None
    best = {}  # level -> (window, variant, proof)
    log = {n: [] for n in ids}
    pending = list(ids)
    step = 0
    started = time.time()
    held = tempfile.mkdtemp(prefix="kelvo-regen-best-")  # the best new proof of each level so far
    while pending:
        step += 1
        if a.until <= 0 and step > 1:
            break
        tried = dict(variants)
        this = []
        for n in pending:
            v = base[n] + step
            if (top is not None and v > top) or (top is None and a.until > 0 and step > 3):
                continue
            tried[str(n)] = v
            this.append(n)
        if not this:
            break
        print("regenerate-weak: round %d: %d levels (%.0f s so far)" % (step, len(this), time.time() - started), flush=True)
        got, scratch, tmp = try_variants(a, gen, solve, tried, this)
        try:
            for n in this:
                v = tried[str(n)]
                ow = window_of(shipped[n])
                if n not in got:
                    log[n].append({"variant": v, "proven": False})
                    print("%s | %d | %d → – | %d %% → – | no: the new hole was not proven" %
                          (n, v, shipped[n]["strokes"], round(ow * 100)))
                    continue
                p, pl = got[n]
                nw = window_of(p)
                why = ""
                if n in targets and p["strokes"] > targets[n]:
                    why = "its line takes %d strokes, the mission asks for %d" % (p["strokes"], targets[n])
                elif n in targets and "Chicken" in pl.get("obstacles", []):
                    why = "a mission names it and the new hole has a chicken"
                elif p["strokes"] > shipped[n]["star3"]:
                    why = "over the three-star count"
                elif nw < ow + a.margin:
                    why = "holds no better"
                log[n].append({"variant": v, "proven": True, "strokes": p["strokes"], "window": nw, "refused": why})
                ok = not why and (n not in best or nw > best[n][0])
                print("%s | %d | %d → %d | %d %% → %d %% | %s" % (n, v, shipped[n]["strokes"], p["strokes"],
                                                                round(ow * 100), round(nw * 100),
                                                                ("no: " + why) if why else ("best so far" if ok else "no: an earlier variant holds more")))
                if ok:
                    best[n] = (nw, v, p)
                    shutil.copyfile(os.path.join(scratch, "proofs", proof_name(n)), os.path.join(held, proof_name(n)))
        finally:
            shutil.rmtree(tmp, ignore_errors=True)
        pending = [n for n in pending if a.until > 0 and (n not in best or best[n][0] < a.until)]
        sys.stdout.flush()

    print("level | variant | strokes before → after | window before → after")
    for n in ids:
        if n in best:
            print("%s | %d → %d | %d → %d | %d %% → %d %%" % (n, base[n], best[n][1], shipped[n]["strokes"],
                                                          best[n][2]["strokes"], round(window_of(shipped[n]) * 100),
                                                          round(best[n][0] * 100)))
    still = [n for n in ids if a.until > 0 and (n not in best or best[n][0] < a.until)]
    print("regenerate-weak: %d of %d holes made again hold better (%.0f s)" % (len(best), len(ids), time.time() - started))
    if a.until > 0:
        print("regenerate-weak: %d still below %d %%: %s" % (len(still), round(a.until * 100), ",".join(map(str, still))))
    if a.log:
        with open(a.log, "w") as fh:
            json.dump({"shipped": {n: {"variant": base[n], "window": window_of(shipped[n]), "strokes": shipped[n]["strokes"]}
                                   for n in ids},
                       "tried": log,
                       "kept": {n: {"variant": best[n][1], "window": best[n][0]} for n in best}}, fh, indent=1)
    if a.dry_run or not best:
        shutil.rmtree(held, ignore_errors=True)
        return 0
    accepted = sorted(best, key=order)
    for n in accepted:
        variants[str(n)] = best[n][1]
        shutil.copyfile(os.path.join(held, proof_name(n)), os.path.join(CONTENT, "proofs", proof_name(n)))
    shutil.rmtree(held, ignore_errors=True)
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
