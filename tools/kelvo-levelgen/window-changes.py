#!/usr/bin/env python3
"""The levels whose three-star line changed since a git revision, with the old and the new
window, as a Markdown page (the list docs/content/windows.md shows after a `kelvo-solve robust`
or `steady` pass).

Compares content/proofs/level_NNNN.json at REV (read with `git show`) with the working tree.
A level counts as changed when its shots differ; one whose hole was made again since REV (its
variant in content/proofs/levels.json differs) is marked "new hole". Usage:

  window-changes.py REV OUT.md [--title TEXT] [--note TEXT] [--threshold 0.5]
"""
import argparse, json, os, subprocess, sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def old_proof(rev, n):
    path = "content/proofs/level_%04d.json" % n
    try:
        text = subprocess.run(["git", "-C", ROOT, "show", "%s:%s" % (rev, path)], check=True,
                              capture_output=True, text=True).stdout
        return json.loads(text)
    except (subprocess.CalledProcessError, ValueError):
        return None


def new_proof(n):
    try:
        with open(os.path.join(ROOT, "content", "proofs", "level_%04d.json" % n)) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def variants(text):
    try:
        return {p["level"]: p.get("variant", 0) for p in json.loads(text)}
    except (ValueError, KeyError, TypeError):
        return {}


def old_variants(rev):
    r = subprocess.run(["git", "-C", ROOT, "show", "%s:content/proofs/levels.json" % rev], capture_output=True,
                       text=True)
    return variants(r.stdout) if r.returncode == 0 else {}


def new_variants():
    try:
        with open(os.path.join(ROOT, "content", "proofs", "levels.json")) as f:
            return variants(f.read())
    except OSError:
        return {}


def pct(v):
    return "%d %%" % round(v * 100)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("rev")
    ap.add_argument("out")
    ap.add_argument("--title", default="Levels whose three-star line changed")
    ap.add_argument("--note", default="")
    ap.add_argument("--threshold", type=float, default=0.5)
    a = ap.parse_args()
    rows = []
    ov, nv = old_variants(a.rev), new_variants()
    remade = set()
    for n in range(1, 1001):
        old, new = old_proof(a.rev, n), new_proof(n)
        if not old or not new or old.get("shots") == new.get("shots"):
            continue
        ow, nw = (old.get("window") or {}).get("star3"), (new.get("window") or {}).get("star3")
        if ow is None or nw is None:
            continue
        if ov.get(n, 0) != nv.get(n, 0):
            remade.add(n)
        rows.append((n, old["strokes"], new["strokes"], new["star3"], ow, nw))
    out = ["# " + a.title, ""]
    if a.note:
        out += [a.note, ""]
    if rows:
        before = sum(r[4] for r in rows) / len(rows)
        after = sum(r[5] for r in rows) / len(rows)
        up = sum(1 for r in rows if r[5] > r[4])
        down = sum(1 for r in rows if r[5] < r[4])
        crossed = sum(1 for r in rows if r[4] < a.threshold <= r[5])
        out += ["%d lines changed; mean window of these %s → %s; %d hold more, %d less (a window is 32 "
                "perturbed replays, so a few percent either way is noise); %d rose to %s or more."
                % (len(rows), pct(before), pct(after), up, down, crossed, pct(a.threshold)), ""]
        if remade:
            out += ["%d of them on a hole made again (\"new hole\": a later variant, its line proven and "
                    "searched afresh): %s." % (len(remade), ", ".join(map(str, sorted(remade)))), ""]
    head = ["level", "star3", "strokes", "before", "after"]
    cols = 3
    out.append("| " + " | ".join(head * cols) + " |")
    out.append("|" + "---|" * (len(head) * cols))
    for i in range(0, len(rows), cols):
        cells = []
        for n, so, sn, s3, ow, nw in rows[i:i + cols]:
            cells += [str(n) + (" new hole" if n in remade else ""), str(s3), "%d → %d" % (so, sn) if so != sn else str(sn), pct(ow), pct(nw)]
        cells += [""] * (len(head) * cols - len(cells))
        out.append("| " + " | ".join(cells) + " |")
    with open(a.out, "w") as f:
        f.write("\n".join(out) + "\n")
    print("window-changes: %d levels changed, wrote %s" % (len(rows), a.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
