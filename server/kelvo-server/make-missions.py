#!/usr/bin/env python3
"""Writes server/kelvo-server/DefaultMissions.inc, the mission catalogue a new server starts with.

Every mission names a level whose three-star proof ships in content/proofs and holes out when the
game itself plays it (kelvoshot --level N with the script command play-proof), and asks for at
most the proof's strokes, so each one is known to be reachable. Levels with obstacles that act by
chance (chickens) are left out: their proofs replay only with the solver's random seed; so are
the treasure levels, whose proofs touch a box that is no longer there once it was opened. Which
proofs hole out in the game is kept in proofs-in-game.txt; --verify BUILD_DIR plays them again.

Per day of the week (0 Sunday .. 6 Saturday) four missions on levels 1-60, four on 61-300 and
four on 301-1000; twelve more on levels 100-1000 for any day (-1). The fourth mission of each
group asks for a ball won with stars (ball 2 at 10 stars, 4 at 100, 6 at 300).

    server/kelvo-server/make-missions.py [--content-dir content] [--verify build] [--jobs 6]
"""
import argparse
import concurrent.futures
import json
import os
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPLAYS = os.path.join(HERE, "proofs-in-game.txt")


def plays_in_game(build, content, level):
    """Whether the game holes out level `level` with its proof (a fresh player, headless)."""
    d = tempfile.mkdtemp(prefix="kelvo-proof-")
    try:
        script = os.path.join(d, "play.txt")
        with open(script, "w") as f:
            f.write("play-proof\nwait-phase GameResult\n")
        r = subprocess.run([os.path.join(build, "app", "kelvoshot"), "--headless", "--level", str(level),
                            "--content-dir", content, "--data-dir", os.path.join(d, "data"), "--script", script],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        return r.returncode == 0
    except subprocess.TimeoutExpired:
        return False
    finally:
        shutil.rmtree(d, ignore_errors=True)


def verify(build, content, levels, jobs):
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        results = dict(zip(levels, pool.map(lambda lv: plays_in_game(build, content, lv), levels)))
    with open(REPLAYS, "w") as out:
        out.write("# level and whether its proof holes out in the game (make-missions.py --verify)\n")
        for lv in sorted(results):
            out.write("%d %s\n" % (lv, "ok" if results[lv] else "miss"))
    ok = sum(results.values())
    print("%d of %d proofs hole out in the game" % (ok, len(results)))


def in_game():
    if not os.path.exists(REPLAYS):
        return None
    ok = set()
    for line in open(REPLAYS):
        parts = line.split()
        if len(parts) == 2 and parts[1] == "ok":
            ok.add(int(parts[0]))
    return ok


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--content-dir", default=os.path.join(HERE, "..", "..", "content"))
    ap.add_argument("--out", default=os.path.join(HERE, "DefaultMissions.inc"))
    ap.add_argument("--verify", metavar="BUILD_DIR", help="play every proof in the game first")
    ap.add_argument("--jobs", type=int, default=6)
    a = ap.parse_args()
    proofs = os.path.join(a.content_dir, "proofs")
    plans = {p["level"]: p for p in json.load(open(os.path.join(proofs, "levels.json")))}
    proven = {}
    for lv in range(1, 1001):
        f = os.path.join(proofs, "level_%04d.json" % lv)
        plan = plans.get(lv, {})
        # Chickens act by chance; a treasure proof touches a box that is gone once it was opened.
        if not os.path.exists(f) or "Chicken" in plan.get("obstacles", []) or plan.get("treasure"):
            continue
        p = json.load(open(f))
        if 1 <= p["strokes"] <= p["star3"]:
            proven[lv] = p
    if a.verify:
        verify(a.verify, os.path.abspath(a.content_dir), sorted(proven), a.jobs)
    played = in_game()
    if played is not None:
        proven = {lv: p for lv, p in proven.items() if lv in played}

    def band(lo, hi):
        return [lv for lv in sorted(proven) if lo <= lv <= hi]

    rows = []
    def add(week, levels, index, reward_base, ball):
        # Spread the picks over the band so days do not share levels.
        lv = levels[(index * 37) % len(levels)]
        while any(r[2] == lv for r in rows):
            index += 1
            lv = levels[(index * 37) % len(levels)]
        p = proven[lv]
        target = p["strokes"]
        reward = reward_base + (1 if target < p["star3"] else 0) + (1 if ball else 0)
        rows.append((len(rows) + 1, week, lv, target, ball, reward))

    groups = [(band(1, 60), 1, 2), (band(61, 300), 2, 4), (band(301, 1000), 3, 6)]
    for week in range(7):
        for g, (levels, reward_base, ball) in enumerate(groups):
            for j in range(4):
                add(week, levels, week * 4 + j, reward_base, ball if j == 3 else 0)
    anyday = band(100, 1000)
    for j in range(12):
        add(-1, anyday, 100 + j * 5, 3, 0)

    with open(a.out, "w") as out:
        out.write("// Made by server/kelvo-server/make-missions.py from content/proofs; do not edit by hand.\n")
        out.write("// mid, week, level, strokes (the proof's), ball, reward\n")
        for r in rows:
            out.write("{%d, %d, %d, %d, %d, %d},\n" % r)
    print("wrote %s: %d missions" % (a.out, len(rows)))


if __name__ == "__main__":
    main()
