#!/usr/bin/env python3
"""Screenshots of the game: one hole in each of the ten worlds and one course hole, in the
desktop game under a virtual display, each in the ball view and the course view, tiled
(at half size) into one PNG per set.

Usage: world-shots.py OUT_DIR [--build build] [--levels 7,33,...] [--course C4/hole2.json]
Writes OUT_DIR/worlds_ball.png, worlds_course.png (levels in world order) and course_hole.png.
Needs xvfb-run. The course hole is played as a level of the course's scenery world.
"""
import argparse, json, os, shutil, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
from importlib import import_module
sheet = import_module("contact-sheet")

SCRIPT = """wait-phase BallStopped
wait-until-active Canvas/SafeArea/ShotInput
wait 1.0
screenshot {ball}
tap Canvas/SafeArea/CameraFarButton
wait 0.6
screenshot {course}
"""


def shoot(game, content, level, course_file, ball_png, course_png, tmp):
    script = os.path.join(tmp, "shots.txt")
    with open(script, "w") as f:
        f.write(SCRIPT.format(ball=ball_png, course=course_png))
    data = tempfile.mkdtemp(dir=tmp)
    cmd = ["xvfb-run", "-a", "-s", "-screen 0 1080x1920x24", game, "--content-dir", content, "--data-dir", data,
           "--level", str(level), "--script", script]
    if course_file:
        cmd += ["--course", course_file]
    r = subprocess.run(cmd, capture_output=True, text=True, timeout=180)
    if r.returncode != 0 or not os.path.exists(course_png):
        raise SystemExit("world-shots: level %d failed:\n%s" % (level, (r.stdout + r.stderr)[-2000:]))


def half(path):
    w, h, px = sheet.read_ppm(path)
    W, H = w // 2, h // 2
    out = bytearray(W * H * 3)
    for y in range(H):
        row = px[2 * y * w * 3:(2 * y + 1) * w * 3]
        out[y * W * 3:(y + 1) * W * 3] = b"".join(row[2 * x * 3:2 * x * 3 + 3] for x in range(W))
    return W, H, bytes(out)


def tile(paths, out, across):
    imgs = [half(p) for p in paths]
    cw, ch = max(i[0] for i in imgs) + 6, max(i[1] for i in imgs) + 6
    rows = (len(imgs) + across - 1) // across
    W, H = cw * across, ch * rows
    canvas = bytearray(b"\x30" * (W * H * 3))
    for k, (w, h, px) in enumerate(imgs):
        ox, oy = (k % across) * cw + 3, (k // across) * ch + 3
        for y in range(h):
            o = ((oy + y) * W + ox) * 3
            canvas[o:o + w * 3] = px[y * w * 3:(y + 1) * w * 3]
    sheet.write_png(out, W, H, bytes(canvas))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--content", default=os.path.join(ROOT, "content"))
    # One level per world, in world order (world of level n = ((n - 1) div 20) mod 10).
    ap.add_argument("--levels", default="7,33,55,68,91,109,131,151,174,193")
    ap.add_argument("--course", default="C4/hole2.json")
    a = ap.parse_args()
    if not shutil.which("xvfb-run"):
        print("world-shots: xvfb-run is missing", file=sys.stderr)
        return 2
    game = os.path.join(a.build, "app", "kelvoshot")
    os.makedirs(a.out, exist_ok=True)
    levels = [int(x) for x in a.levels.split(",") if x]
    with tempfile.TemporaryDirectory() as tmp:
        balls, courses = [], []
        for n in levels:
            b, c = os.path.join(tmp, "ball_%d.png" % n), os.path.join(tmp, "course_%d.png" % n)
            shoot(game, a.content, n, None, b, c, tmp)
            balls.append(b)
            courses.append(c)
            print("\rlevel %d (world %d)" % (n, ((n - 1) // 20) % 10), end="", file=sys.stderr, flush=True)
        print(file=sys.stderr)
        tile(balls, os.path.join(a.out, "worlds_ball.png"), 5)
        tile(courses, os.path.join(a.out, "worlds_course.png"), 5)
        # The course hole, as a level of its course's scenery world.
        course_file = os.path.join(a.content, "coursescenes", a.course)
        with open(os.path.join(os.path.dirname(course_file), "course.json")) as f:
            world = json.load(f)["world"]
        b, c = os.path.join(tmp, "hole_ball.png"), os.path.join(tmp, "hole_course.png")
        shoot(game, a.content, world * 20 + 1, course_file, b, c, tmp)
        tile([b, c], os.path.join(a.out, "course_hole.png"), 2)
    print("wrote worlds_ball.png, worlds_course.png and course_hole.png in", a.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
