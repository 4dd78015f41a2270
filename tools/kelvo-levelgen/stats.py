#!/usr/bin/env python3
"""Statistics of the level content, as Markdown tables: obstacle kinds per 100 levels, turns
per level, the proven strokes against each level's three-star count, hole-in-one proofs,
treasure boxes, and the course holes.

Reads content/proofs/levels.json (the plans kelvo-levelgen wrote) and the proofs
(content/proofs/level_NNNN.json, course_CHH.json). Usage: stats.py [--content DIR]
"""
import argparse, collections, json, os, sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# The treasure and hole-in-one tables of the game (level -> ball).
TREASURE = {7, 20, 31, 35, 45, 48, 55, 75, 80, 91, 109, 131, 151, 227, 274}
HOLE_IN_ONE = {8, 10, 14, 16, 22, 38, 50, 61, 68, 90, 102, 113, 122, 146, 156, 174, 298}


def table(head, rows):
    out = ["| " + " | ".join(str(h) for h in head) + " |", "|" + "---|" * len(head)]
    out += ["| " + " | ".join(str(c) for c in r) + " |" for r in rows]
    return "\n".join(out)


# A line holding in less than this share of perturbed replays counts as weak.
WEAK = 0.5


def window_row(name, ws):
    if not ws:
        return [name, 0, "", "", "", "", "", ""]
    s3 = sorted(w["star3"] for w in ws)
    pct = lambda v: "%d %%" % round(v * 100)
    return [name, len(ws), pct(sum(s3) / len(s3)), pct(s3[len(s3) // 2]), pct(s3[0]),
            sum(1 for v in s3 if v < WEAK), pct(sum(w["limit"] for w in ws) / len(ws)),
            sum(1 for w in ws if w.get("movers"))]


def load(path):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--content", default=os.path.join(ROOT, "content"))
    a = ap.parse_args()
    proofs_dir = os.path.join(a.content, "proofs")
    plans = load(os.path.join(proofs_dir, "levels.json"))
    if not isinstance(plans, list) or not plans:
        print("stats: no plans in %s/levels.json (run kelvo-levelgen)" % proofs_dir, file=sys.stderr)
        return 2
    plans = {p["level"]: p for p in plans}
    proofs = {n: load(os.path.join(proofs_dir, "level_%04d.json" % n)) for n in plans}
    blocks = ["%d-%d" % (b * 100 + 1, b * 100 + 100) for b in range(10)]

    # Obstacle kinds per 100 levels (zones and slopes count as kinds).
    kinds = collections.OrderedDict()
    for n in sorted(plans):
        for k in plans[n]["obstacles"]:
            kinds.setdefault(k, [0] * 10)[(n - 1) // 100] += 1
    rows = [[k] + c + [sum(c)] for k, c in sorted(kinds.items(), key=lambda kv: (-sum(kv[1]), kv[0]))]
    per_block = [sum(len(plans[n]["obstacles"]) for n in plans if (n - 1) // 100 == b) for b in range(10)]
    rows.append(["**all**"] + per_block + [sum(per_block)])
    print("## Obstacle kinds per 100 levels (pieces placed)\n")
    print(table(["kind"] + blocks + ["total"], rows))

    # Turns.
    print("\n## Turns per level\n")
    rows = []
    for b in range(10):
        t = [plans[n]["turns"] for n in plans if (n - 1) // 100 == b]
        hist = collections.Counter(t)
        rows.append([blocks[b], "%.2f" % (sum(t) / len(t)), min(t), max(t)] + [hist.get(i, 0) for i in range(6)])
    t = [p["turns"] for p in plans.values()]
    hist = collections.Counter(t)
    rows.append(["**all**", "%.2f" % (sum(t) / len(t)), min(t), max(t)] + [hist.get(i, 0) for i in range(6)])
    print(table(["levels", "mean", "min", "max"] + ["%d turns" % i for i in range(6)], rows))

    # Proven strokes against the three-star count.
    print("\n## Proven strokes against the three-star count (levels)\n")
    grid = collections.defaultdict(collections.Counter)
    missing = []
    for n, p in sorted(proofs.items()):
        s3 = plans[n]["star3"]
        if not p:
            missing.append(n)
            continue
        grid[s3][p["strokes"]] += 1
    rows = []
    for s3 in range(1, 8):
        c = grid[s3]
        total = sum(c.values())
        mean = sum(k * v for k, v in c.items()) / total if total else 0
        rows.append([s3, total] + [c.get(k, 0) for k in range(1, 8)] + ["%.2f" % mean])
    print(table(["star3", "proofs"] + ["%d stroke%s" % (k, "" if k == 1 else "s") for k in range(1, 8)] +
                ["mean strokes"], rows))
    proven = [n for n, p in proofs.items() if p]
    under = sum(1 for n in proven if proofs[n]["strokes"] < plans[n]["star3"])
    equal = sum(1 for n in proven if proofs[n]["strokes"] == plans[n]["star3"])
    over = sum(1 for n in proven if proofs[n]["strokes"] > plans[n]["star3"])
    print("\n%d of %d levels proven; strokes below the three-star count on %d, equal on %d, above on %d."
          % (len(proven), len(plans), under, equal, over))
    if missing:
        print("Without a proof: %s" % ", ".join(map(str, missing[:60])) + (" ..." if len(missing) > 60 else ""))

    # Windows: how much a hand may miss the line by (kelvo-solve window).
    print("\n## Windows of the three-star lines (levels)\n")
    print("The share of %d perturbed replays of each level's line (every stroke: aim ±0.5°, power ±2 %%, "
          "and the moment ±3 frames where something on the hole moves by itself) that hole out within "
          "the three-star count, and at all (within the limit). A line below %d %% counts as weak.\n"
          % (next((p["window"]["samples"] for p in proofs.values() if p and "window" in p), 0),
             round(WEAK * 100)))
    rows = []
    allw = []
    for b in range(10):
        ws = [proofs[n]["window"] for n in range(b * 100 + 1, b * 100 + 101) if proofs.get(n) and "window" in proofs[n]]
        allw += ws
        rows.append(window_row(blocks[b], ws))
    rows.append(window_row("**all**", allw))
    print(table(["levels", "measured", "mean", "median", "min", "weak (< %d %%)" % round(WEAK * 100),
                 "mean within the limit", "with moving obstacles"], rows))

    # Windows against the three-star count: a long line is the product of its strokes.
    print("\n## Windows by three-star count (levels)\n")
    rows = []
    for s3 in range(1, 8):
        ws = [proofs[n]["window"] for n in sorted(proofs) if proofs[n] and "window" in proofs[n] and plans[n]["star3"] == s3]
        rows.append(window_row(str(s3), ws))
    print(table(["star3", "measured", "mean", "median", "min", "weak (< %d %%)" % round(WEAK * 100),
                 "mean within the limit", "with moving obstacles"], rows))

    # Holes in one and treasure boxes.
    hio = sorted(n for n in proven if proofs[n]["strokes"] == 1)
    hio_table = sorted(n for n in HOLE_IN_ONE if proofs.get(n) and proofs[n]["strokes"] == 1)
    print("\n## Holes in one and treasure boxes\n")
    rows = [["levels with a one-stroke proof", len(hio)],
            ["  of them in the hole-in-one table", "%d of %d" % (len(hio_table), len(HOLE_IN_ONE))],
            ["  of them with a three-star count of 1", sum(1 for n in hio if plans[n]["star3"] == 1)],
            ["levels with a treasure box", sum(1 for p in plans.values() if p["treasure"])],
            ["  of them in the treasure table", sum(1 for n, p in plans.items() if p["treasure"] and n in TREASURE)],
            ["treasure-table proofs that touch the box",
             "%d of %d" % (sum(1 for n in TREASURE if proofs.get(n) and proofs[n].get("treasure")), len(TREASURE))]]
    print(table(["what", "count"], rows))
    missing_hio = sorted(HOLE_IN_ONE - set(hio_table))
    if missing_hio:
        print("\nHole-in-one levels without a one-stroke proof: %s" % ", ".join(map(str, missing_hio)))

    # Course holes.
    rows = []
    for c in range(1, 6):
        cells = []
        for h in range(1, 10):
            hole = load(os.path.join(a.content, "coursescenes", "C%d" % c, "hole%d.json" % h)) or {}
            pr = load(os.path.join(proofs_dir, "course_%d%02d.json" % (c, h)))
            cells.append("%s/%s" % (pr["strokes"] if pr else "-", hole.get("star3", "?")))
        rows.append(["C%d" % c] + cells)
    print("\n## Course holes: proven strokes / three-star count\n")
    print(table(["course"] + ["hole %d" % h for h in range(1, 10)], rows))
    rows = []
    for c in range(1, 6):
        cells = []
        for h in range(1, 10):
            w = (load(os.path.join(proofs_dir, "course_%d%02d.json" % (c, h))) or {}).get("window")
            cells.append("%d %%" % round(w["star3"] * 100) if w else "-")
        rows.append(["C%d" % c] + cells)
    print("\n## Course holes: windows of the three-star lines\n")
    print(table(["course"] + ["hole %d" % h for h in range(1, 10)], rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())
