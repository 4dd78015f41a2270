#!/usr/bin/env bash
# Speed of kelvo-sim as a whole process: each hole of a fixed set of proofs (a hole in one, long
# holes without movers, holes with rotating segments, gates, winds and chickens) is played from
# its stored shots, from the start of the program to its exit, with the player's data folder on
# disk (a fresh one each run, under the temporary folder). Prints per hole the simulated
# seconds, the median wall and CPU (user + system) seconds of RUNS runs and the simulated
# seconds per wall second and per CPU second, then the same for the whole set, and whether the
# ball path hash is the proof's. setup_s is the part of the wall time outside the play itself
# (process start, engine, data folder and scene set-up, and the exit): the wall time less the
# play's own wall_seconds, as kelvo-sim reports it. CPU seconds move less than wall seconds when the machine is
# busy; the load average is printed beside them.
#
# Then the same holes in one process (kelvo-sim --holes, one hole a line, on one data folder on
# disk, fresh for each run): per hole the median of its play and of its set-up and tear-down
# (setup_s: course read, scene and world built, record read and written, all closed again), and
# simulated seconds per wall second of both together; on the last row the whole process's wall
# time from start to exit. How the solver and the content checks play many holes.
#
#   bench/sim-speed.sh [--runs N] [--build DIR] [--levels 1,263,...] [--solver] [-- SIM-OPTIONS]
#
# --solver also times kelvo-solve replaying the same proofs in one process (one job). Options
# after -- go to every kelvo-sim run (e.g. --sync-data).
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 - "$@" <<'EOF'
import json, os, resource, shutil, statistics, subprocess, sys, tempfile, time

args = sys.argv[1:]
runs, build, levels, solver, extra = 5, os.environ.get("KELVO_BUILD_DIR", "build"), "1,88,263,459,500,905,1000", False, []
while args:
    a = args.pop(0)
    if a == "--runs": runs = int(args.pop(0))
    elif a == "--build": build = args.pop(0)
    elif a == "--levels": levels = args.pop(0)
    elif a == "--solver": solver = True
    elif a == "--": extra, args = args, []
    else: sys.exit(f"sim-speed: unknown option {a}")
sim = os.path.join(build, "tools/kelvo-sim/kelvo-sim")
solve = os.path.join(build, "tools/kelvo-solve/kelvo-solve")
if not os.access(sim, os.X_OK): sys.exit(f"sim-speed: {sim} is missing; build first (scripts/build.sh)")

def load(): return " ".join(open("/proc/loadavg").read().split()[:3])

def timed(cmd, out):
    """Runs cmd; wall seconds, CPU seconds (user + system of the child) and its exit status."""
    t0 = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=out, stderr=subprocess.DEVNULL)
    _, status, ru = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t0
    p.returncode = os.waitstatus_to_exitcode(status)
    return wall, ru.ru_utime + ru.ru_stime, p.returncode

work = tempfile.mkdtemp(prefix="kelvo-sim-speed.")
try:
    libs = subprocess.run(["ldd", sim], capture_output=True, text=True).stdout.count("=>")
    print(f"sim-speed: {runs} runs a hole after one warm-up, {os.cpu_count()} processors, load average {load()}; "
          f"kelvo-sim loads {libs} shared libraries")
    print(f"{'level':<6} {'sim_s':>7} {'wall_s':>8} {'setup_s':>8} {'cpu_s':>8} {'sim/wall':>9} {'sim/cpu':>9}  result")
    tot_sim = tot_wall = tot_cpu = tot_setup = 0.0
    lines, hashes = [], {}
    for lv in [int(x) for x in levels.split(",")]:
        proof = json.load(open(f"content/proofs/level_{lv:04d}.json"))
        shots = ",".join(":".join(repr(v) if isinstance(v, float) else str(v) for v in s) for s in proof["shots"])
        lines.append((lv, shots)); hashes[lv] = proof["ballPathHash"]
        data, outp = os.path.join(work, "data"), os.path.join(work, "out")
        walls, cpus, setups = [], [], []
        for i in range(runs + 1):
            shutil.rmtree(data, ignore_errors=True)
            with open(outp, "w") as out:
                wall, cpu, rc = timed([sim, "--content-dir", "content", "--data-dir", data, "--level", str(lv),
                                       "--shots", shots, "--bench", *extra], out)
            if rc != 0: sys.exit(f"sim-speed: kelvo-sim exited with {rc} on level {lv}")
            play = json.loads(open(outp).read().splitlines()[-1])["wall_seconds"]
            if i > 0: walls.append(wall); cpus.append(cpu); setups.append(wall - play)
        end = json.loads(open(outp).read().splitlines()[-1])
        s, w, c, u = end["sim_seconds"], statistics.median(walls), statistics.median(cpus), statistics.median(setups)
        same = "same hash as the proof" if end["ball_path_hash"] == proof["ballPathHash"] else "HASH DIFFERS FROM THE PROOF"
        print(f"{lv:<6} {s:7.2f} {w:8.4f} {u:8.4f} {c:8.4f} {s / w:8.0f}x {s / c:8.0f}x  {end['state']} in {end['strokes']}, {same}")
        tot_sim += s; tot_wall += w; tot_cpu += c; tot_setup += u
    print(f"{'all':<6} {tot_sim:7.2f} {tot_wall:8.4f} {tot_setup:8.4f} {tot_cpu:8.4f} {tot_sim / tot_wall:8.0f}x {tot_sim / tot_cpu:8.0f}x")
    print(f"sim-speed: load average after {load()}")

    # The same holes in one process, each line one hole.
    holes = os.path.join(work, "holes.txt")
    with open(holes, "w") as f:
        for lv, shots in lines: f.write(f"--level {lv} --shots {shots}\n")
    per = {lv: ([], []) for lv, _ in lines}
    pwalls, pcpus = [], []
    for i in range(runs + 1):
        shutil.rmtree(data, ignore_errors=True)
        with open(outp, "w") as out:
            wall, cpu, rc = timed([sim, "--content-dir", "content", "--data-dir", data, "--holes", holes,
                                   "--bench", *extra], out)
        if rc != 0: sys.exit(f"sim-speed: kelvo-sim --holes exited with {rc}")
        ends = [json.loads(l) for l in open(outp).read().splitlines()]
        if i == 0: continue
        pwalls.append(wall); pcpus.append(cpu)
        for (lv, _), e in zip(lines, ends):
            per[lv][0].append(e["wall_seconds"]); per[lv][1].append(e["setup_seconds"])
    print(f"sim-speed: the same holes in one process (--holes), {runs} runs after one warm-up, load average {load()}")
    print(f"{'level':<6} {'sim_s':>7} {'play_s':>8} {'setup_s':>8} {'sim/wall':>9}")
    for (lv, _), e in zip(lines, ends):
        p, u = statistics.median(per[lv][0]), statistics.median(per[lv][1])
        print(f"{lv:<6} {e['sim_seconds']:7.2f} {p:8.4f} {u:8.4f} {e['sim_seconds'] / (p + u):8.0f}x  {e['state']} in {e['strokes']}, "
              + ("same hash as the proof" if e["ball_path_hash"] == hashes[lv] else "HASH DIFFERS FROM THE PROOF"))
    pw, pc = statistics.median(pwalls), statistics.median(pcpus)
    print(f"{'all':<6} {tot_sim:7.2f} process {pw:.4f} s wall, {pc:.4f} s CPU from start to exit: "
          f"{tot_sim / pw:.0f}x real time ({tot_sim / pc:.0f}x per CPU second)")
    print(f"sim-speed: load average after {load()}")
    if solver and os.access(solve, os.X_OK):
        with open(os.path.join(work, "solve.out"), "w") as out:
            wall, cpu, rc = timed([solve, "--content-dir", "content", "--jobs", "1", "--ids", levels, "replay"], out)
        n = len(levels.split(","))
        print(f"kelvo-solve replay, one job: {n} proofs in {wall:.3f} s wall, {cpu:.3f} s CPU "
              f"({tot_sim / wall:.0f}x real time), exit {rc}")
finally:
    shutil.rmtree(work, ignore_errors=True)
EOF
