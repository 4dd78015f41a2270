#!/usr/bin/env python3
"""Replays stored proofs through the game itself, as a player's input would come.

For each proof (content/proofs/level_NNNN.json, course_CHH.json) a script of
`shot YAW POWER FRAMES` lines is played by `kelvoshot --headless --level N --script` (a course
hole: `--course-hole C-H`, in course mode) on a fresh data folder; the run must hole out with
the proof's strokes and three stars, and the game's ball path hash must be the proof's (the
simulator's) hash. A progress bar goes to stderr, one line per hole to stdout. Without a
selection: the 1000 levels and the 45 course holes.

  game-replay.py [--build-dir build] [--content-dir content]
                 [--levels A-B | --courses | --ids 1,7,C203] [--jobs N] [--sample K]
"""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HOLE_LINE = re.compile(r"hole: state (\w+), strokes (\d+), stars (\d+), ball path hash ([0-9a-f]{16})")


def script_for(proof):
    lines = ["# replay of the stored proof of " + proof.get("hole", "a level")]
    for shot in proof["shots"]:
        wait = shot[2] if len(shot) > 2 else 0
        # repr() of the stored double gives back the very float the solver played.
        lines.append("shot %r %r %d" % (shot[0], shot[1], wait))
    lines += ["wait-phase BallInCup", "wait-phase GameResult", "wait 1.2", "print-hole"]
    return "\n".join(lines) + "\n"


def is_course(hole):
    return isinstance(hole, str)


def hole_name(hole):
    # Course holes are "C203" (course 2, hole 3); levels are numbers.
    return "course %s-%s" % (hole[1], hole[2:].lstrip("0")) if is_course(hole) else "level %d" % hole


def replay(hole, args, scratch):
    if is_course(hole):
        name, where = "course_%s.json" % hole[1:], ["--course-hole", "%s-%d" % (hole[1], int(hole[2:]))]
    else:
        name, where = "level_%04d.json" % hole, ["--level", str(hole)]
    path = os.path.join(args.content_dir, "proofs", name)
    try:
        with open(path) as f:
            proof = json.load(f)
    except (OSError, ValueError) as e:
        return hole, False, "no proof (%s)" % e
    work = tempfile.mkdtemp(prefix="%s_" % name[:-5], dir=scratch)
    try:
        script = os.path.join(work, "proof.txt")
        with open(script, "w") as f:
            f.write(script_for(proof))
        cmd = [os.path.join(args.build_dir, "app", "kelvoshot"), "--headless"] + where + [
               "--data-dir", os.path.join(work, "data"), "--content-dir", args.content_dir, "--script", script]
        try:
            run = subprocess.run(cmd, capture_output=True, text=True, timeout=300)
        except subprocess.TimeoutExpired:
            return hole, False, "the game did not finish in 300 s"
        out = run.stdout + run.stderr
        m = HOLE_LINE.search(out)
        if run.returncode != 0 or not m:
            why = [l for l in out.splitlines() if l.startswith("kelvoshot:")]
            return hole, False, (why[-1] if why else "exit status %d" % run.returncode)
        state, strokes, stars, digest = m.group(1), int(m.group(2)), int(m.group(3)), m.group(4)
        if state != "BallInCup":
            return hole, False, "not holed (state %s)" % state
        if strokes != proof["strokes"]:
            return hole, False, "strokes %d (proof %d)" % (strokes, proof["strokes"])
        if stars != 3:
            return hole, False, "%d stars with %d strokes" % (stars, strokes)
        if digest != proof.get("ballPathHash"):
            return hole, False, "path hash %s, the proof's %s" % (digest, proof.get("ballPathHash"))
        return hole, True, "strokes %d" % strokes
    finally:
        shutil.rmtree(work, ignore_errors=True)


COURSE_HOLES = ["C%d%02d" % (c, h) for c in range(1, 6) for h in range(1, 10)]


def parse_course_id(text):
    if not re.fullmatch(r"C[1-5]0[1-9]", text):
        raise ValueError(text)
    return text


def parse_levels(args):
    if args.ids:
        levels = [parse_course_id(x) if x.startswith("C") else int(x) for x in args.ids.split(",") if x]
    elif args.courses:
        levels = list(COURSE_HOLES)
    elif args.levels:
        a, _, b = args.levels.partition("-")
        levels = list(range(int(a), int(b or a) + 1))
    else:
        levels = list(range(1, 1001)) + COURSE_HOLES
    if args.sample > 1:
        levels = levels[:: args.sample]
    return levels


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build-dir", default=os.environ.get("KELVO_BUILD_DIR", "build"))
    ap.add_argument("--content-dir", default="content")
    ap.add_argument("--levels", default="", help="levels A-B (without a selection: all levels and course holes)")
    ap.add_argument("--courses", action="store_true", help="the 45 course holes only")
    ap.add_argument("--ids", default="")
    ap.add_argument("--jobs", type=int, default=max(1, min(6, os.cpu_count() or 1)))
    ap.add_argument("--sample", type=int, default=0)
    args = ap.parse_args()
    args.content_dir = os.path.abspath(args.content_dir)
    args.build_dir = os.path.abspath(args.build_dir)
    if not os.access(os.path.join(args.build_dir, "app", "kelvoshot"), os.X_OK):
        print("game-replay: %s/app/kelvoshot is missing; build first (scripts/build.sh)" % args.build_dir, file=sys.stderr)
        return 2
    try:
        levels = parse_levels(args)
    except ValueError:
        print("game-replay: bad --levels or --ids (levels are numbers, course holes C<course><hole:02>, e.g. C203)",
              file=sys.stderr)
        return 2
    scratch = tempfile.mkdtemp(prefix="kelvo-game-replay-")
    start = time.time()
    failed = done = 0
    tty = sys.stderr.isatty()
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            futures = [pool.submit(replay, level, args, scratch) for level in levels]
            for fut in concurrent.futures.as_completed(futures):
                hole, ok, why = fut.result()
                done += 1
                failed += 0 if ok else 1
                if tty:
                    sys.stderr.write("\r\033[K")
                print("%s %s %s" % (hole_name(hole), "ok" if ok else "FAIL", why), flush=True)
                fill = 30 * done // len(levels)
                sys.stderr.write("game replay [%s%s] %d/%d  failed %d  %d s%s" % (
                    "#" * fill, "." * (30 - fill), done, len(levels), failed, time.time() - start,
                    "" if tty else "\n"))
                sys.stderr.flush()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    sys.stderr.write("\ngame-replay: %d of %d holes hole out through the game, %d failed, %d s on %d processes\n" % (
        len(levels) - failed, len(levels), failed, time.time() - start, args.jobs))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
