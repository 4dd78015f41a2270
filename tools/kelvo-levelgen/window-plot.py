#!/usr/bin/env python3
"""A picture of the levels' windows: for every level the share of perturbed replays of its
three-star line that hole out within the three-star count (the "window" kelvo-solve window
stores in each proof), one dot per level (orange where something on the hole moves by itself),
the mean of every 25 levels as a line, and the threshold below which a line counts as weak.

Usage: window-plot.py OUT.png [--content DIR] [--threshold 0.5]
Draws with ImageMagick (`convert`, an MVG drawing) and the DejaVu Sans font.
"""
import argparse, json, os, subprocess, sys, tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
W, H = 1200, 480
LEFT, RIGHT, TOP, BOTTOM = 70, 20, 40, 60


def x_of(level):
    return LEFT + (level - 1) * (W - LEFT - RIGHT) / 999.0


def y_of(share):
    return TOP + (1.0 - share) * (H - TOP - BOTTOM)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--content", default=os.path.join(ROOT, "content"))
    ap.add_argument("--threshold", type=float, default=0.5)
    a = ap.parse_args()
    windows = {}
    for n in range(1, 1001):
        try:
            with open(os.path.join(a.content, "proofs", "level_%04d.json" % n)) as f:
                w = json.load(f).get("window")
        except (OSError, ValueError):
            continue
        if w:
            windows[n] = w
    if not windows:
        print("window-plot: no windows in the proofs (run kelvo-solve window)", file=sys.stderr)
        return 2
    m = ['viewbox 0 0 %d %d' % (W, H), 'fill white', 'rectangle 0,0 %d,%d' % (W, H),
         'font "%s"' % FONT, 'font-size 13']
    # Grid and axes.
    m += ['stroke "#dddddd"', 'stroke-width 1', 'fill none']
    for s in (0.0, 0.25, 0.5, 0.75, 1.0):
        m.append('line %d,%.1f %d,%.1f' % (LEFT, y_of(s), W - RIGHT, y_of(s)))
    for lv in range(100, 1001, 100):
        m.append('line %.1f,%d %.1f,%d' % (x_of(lv), TOP, x_of(lv), H - BOTTOM))
    m += ['stroke none', 'fill "#333333"']
    for s in (0.0, 0.25, 0.5, 0.75, 1.0):
        m.append('text %d,%.1f "%d %%"' % (LEFT - 48, y_of(s) + 5, round(s * 100)))
    for lv in [1] + list(range(100, 1001, 100)):
        m.append('text %.1f,%d "%d"' % (x_of(lv) - 10, H - BOTTOM + 20, lv))
    m.append('text %d,%d "level"' % (W // 2 - 20, H - 15))
    m += ['font-size 16', 'text %d,%d "Share of perturbed replays (aim ±0.5°, power ±2 %%, moment ±3 frames where things move) holed within three stars"' % (LEFT, 25), 'font-size 13']
    # Threshold.
    m += ['stroke "#cc3333"', 'stroke-width 1.5']
    x = LEFT
    while x < W - RIGHT:
        m.append('line %d,%.1f %d,%.1f' % (x, y_of(a.threshold), min(x + 6, W - RIGHT), y_of(a.threshold)))
        x += 10
    m += ['stroke none', 'fill "#cc3333"',
          'text %d,%.1f "threshold %d %%"' % (W - RIGHT - 120, y_of(a.threshold) - 6, round(a.threshold * 100))]
    # Dots.
    for n, w in sorted(windows.items()):
        m.append('fill "%s"' % ("#e08a1e" if w.get("movers") else "#3366cc"))
        x, y = x_of(n), y_of(w.get("star3", 0.0))
        m.append('circle %.1f,%.1f %.1f,%.1f' % (x, y, x + 2.2, y))
    # Mean of every 25 levels.
    pts = []
    for start in range(1, 1001, 25):
        vals = [windows[n]["star3"] for n in range(start, start + 25) if n in windows]
        if vals:
            pts.append((x_of(start + 12), y_of(sum(vals) / len(vals))))
    m += ['stroke "#111111"', 'stroke-width 2.5', 'fill none']
    m += ['line %.1f,%.1f %.1f,%.1f' % (a[0], a[1], b[0], b[1]) for a, b in zip(pts, pts[1:])]
    m += ['stroke none']
    # Legend.
    m += ['fill "#3366cc"', 'circle %d,%d %d,%d' % (LEFT + 10, H - 32, LEFT + 14, H - 32), 'fill "#333333"',
          'text %d,%d "no moving obstacles"' % (LEFT + 20, H - 27), 'fill "#e08a1e"',
          'circle %d,%d %d,%d' % (LEFT + 170, H - 32, LEFT + 174, H - 32), 'fill "#333333"',
          'text %d,%d "moving obstacles"' % (LEFT + 180, H - 27),
          'stroke "#111111"', 'stroke-width 2.5', 'line %d,%d %d,%d' % (LEFT + 320, H - 32, LEFT + 345, H - 32),
          'stroke none', 'text %d,%d "mean of 25 levels"' % (LEFT + 352, H - 27)]
    with tempfile.NamedTemporaryFile("w", suffix=".mvg", delete=False) as f:
        f.write("\n".join(m) + "\n")
        mvg = f.name
    try:
        subprocess.run(["convert", "-size", "%dx%d" % (W, H), "mvg:" + mvg, "-depth", "8", a.out], check=True)
    finally:
        os.unlink(mvg)
    print("window-plot: wrote %s (%d levels)" % (a.out, len(windows)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
