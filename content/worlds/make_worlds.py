#!/usr/bin/env python3
"""Writes the ten world scenery files World0.json ... World9.json next to this script.

Each file lists the root objects of one world scene as template nodes (the format of
content/CoursePrefabs/README.md). Nodes marked "costly": true are the expensive scenery: the
full scene "WorldN" gives them an OnOffByFrameRate switch, the energy-saving scene "WorldEN"
leaves them out. The music source object is added by the scene builder (game/scenes/WorldScenes.cpp).
Deterministic: the same script writes the same files.
"""
import json, math, os, random

HERE = os.path.dirname(os.path.abspath(__file__))

# name, sky, horizon, ground (environment), ambient, light colour, light euler, ground colour,
# fog colour or None, prop kind, accent colour
WORLDS = [
    ("Meadow",     [0.35,0.60,0.95], [0.75,0.88,1.00], [0.35,0.50,0.30], [0.45,0.48,0.52], [1.00,0.96,0.88], [50,30,0],  [0.30,0.62,0.26], None,              "tree",   [0.85,0.25,0.20]),
    ("Beach",      [0.20,0.65,1.00], [0.85,0.95,1.00], [0.80,0.75,0.55], [0.55,0.55,0.50], [1.00,0.97,0.85], [60,-20,0], [0.93,0.85,0.60], None,              "palm",   [0.10,0.60,0.80]),
    ("Desert",     [0.55,0.70,0.95], [0.98,0.85,0.65], [0.75,0.60,0.40], [0.55,0.48,0.40], [1.00,0.88,0.70], [40,70,0],  [0.86,0.68,0.42], [0.95,0.82,0.62],  "cactus", [0.60,0.35,0.20]),
    ("Snow",       [0.60,0.72,0.90], [0.92,0.95,1.00], [0.85,0.88,0.92], [0.60,0.63,0.70], [0.92,0.95,1.00], [35,150,0], [0.94,0.96,1.00], [0.90,0.93,0.98],  "pine",   [0.20,0.45,0.75]),
    ("Forest",     [0.30,0.50,0.75], [0.65,0.80,0.75], [0.20,0.35,0.20], [0.35,0.42,0.35], [0.95,1.00,0.85], [55,200,0], [0.18,0.42,0.20], [0.55,0.70,0.60],  "pine",   [0.55,0.35,0.15]),
    ("Sunset",     [0.35,0.25,0.55], [1.00,0.55,0.35], [0.40,0.30,0.30], [0.50,0.38,0.40], [1.00,0.65,0.45], [15,250,0], [0.45,0.55,0.30], [0.95,0.60,0.45],  "tree",   [0.95,0.50,0.20]),
    ("Candy",      [0.95,0.65,0.85], [1.00,0.90,0.95], [0.80,0.60,0.75], [0.60,0.52,0.60], [1.00,0.92,0.96], [50,100,0], [0.95,0.70,0.80], None,              "candy",  [0.40,0.80,0.95]),
    ("Volcano",    [0.25,0.15,0.15], [0.70,0.30,0.15], [0.20,0.12,0.10], [0.40,0.30,0.28], [1.00,0.70,0.50], [45,300,0], [0.25,0.22,0.22], [0.45,0.25,0.18],  "rock",   [1.00,0.35,0.05]),
    ("Night",      [0.03,0.05,0.15], [0.15,0.20,0.38], [0.08,0.10,0.15], [0.28,0.30,0.42], [0.70,0.78,1.00], [60,20,0],  [0.12,0.25,0.20], [0.10,0.14,0.26],  "lamp",   [1.00,0.90,0.50]),
    ("Space",      [0.00,0.00,0.03], [0.10,0.05,0.20], [0.05,0.03,0.08], [0.35,0.33,0.45], [0.90,0.90,1.00], [70,120,0], [0.30,0.28,0.35], None,              "crystal",[0.55,0.30,0.95]),
]

def col(c, a=1.0):
    return [round(c[0],3), round(c[1],3), round(c[2],3), a]

def mesh(prim, color, **extra):
    f = {"primitive": prim, "color": col(color)}
    f.update(extra)
    return {"type": "MeshRenderer", "fields": f}

def prop(kind, accent, rng, name, pos, s):
    """One prop built from primitives; returns a node."""
    children = []
    if kind in ("tree", "palm", "candy"):
        trunk = [0.45,0.30,0.18] if kind != "candy" else [1.0,1.0,1.0]
        h = 2.0 + rng.random() * 1.5
        children.append({"name": "Trunk", "position": [0, h/2, 0], "scale": [0.35, h/2, 0.35], "components": [mesh("cylinder", trunk)]})
        top = {"tree": [0.20+0.1*rng.random(),0.55,0.20], "palm": [0.15,0.60,0.25], "candy": accent}[kind]
        if kind == "palm":
            for k in range(5):
                a = k * 72 + rng.random()*20
                children.append({"name": "Leaf", "position": [0, h, 0], "euler": [0, a, 0],
                                 "children": [{"name": "Blade", "position": [0, 0, 1.0], "euler": [20, 0, 0], "scale": [0.5, 0.08, 2.0], "components": [mesh("cube", top)]}]})
        else:
            children.append({"name": "Crown", "position": [0, h + 0.8, 0], "scale": [2.2, 2.0, 2.2], "components": [mesh("sphere", top)]})
    elif kind == "pine":
        children.append({"name": "Trunk", "position": [0, 0.6, 0], "scale": [0.3, 0.6, 0.3], "components": [mesh("cylinder", [0.40,0.26,0.15])]})
        for k, (y, r) in enumerate([(1.8, 2.0), (2.9, 1.5), (3.8, 1.0)]):
            children.append({"name": "Cone%d" % k, "position": [0, y, 0], "scale": [r, 0.7, r], "components": [mesh("sphere", [0.12,0.40,0.22])]})
    elif kind == "cactus":
        children.append({"name": "Stem", "position": [0, 1.5, 0], "scale": [0.5, 1.5, 0.5], "components": [mesh("capsule", [0.25,0.55,0.25])]})
        children.append({"name": "Arm", "position": [0.55, 1.8, 0], "scale": [0.3, 0.6, 0.3], "components": [mesh("capsule", [0.25,0.55,0.25])]})
    elif kind == "rock":
        children.append({"name": "Rock", "position": [0, 0.6, 0], "euler": [rng.random()*30, rng.random()*360, 0], "scale": [2.0, 1.4, 1.6], "components": [mesh("sphere", [0.30,0.26,0.25])]})
    elif kind == "lamp":
        children.append({"name": "Post", "position": [0, 1.5, 0], "scale": [0.12, 1.5, 0.12], "components": [mesh("cylinder", [0.2,0.2,0.22])]})
        children.append({"name": "Bulb", "position": [0, 3.1, 0], "scale": [0.5, 0.5, 0.5], "components": [mesh("sphere", accent, unlit=True)]})
    elif kind == "crystal":
        children.append({"name": "Crystal", "position": [0, 1.5, 0], "euler": [0, rng.random()*90, 45], "scale": [1.0, 2.5, 1.0], "components": [mesh("cube", accent, specular=0.8)]})
    return {"name": name, "position": pos, "scale": [s, s, s], "children": children}

def world(i):
    name, sky, hor, gnd, amb, lcol, leuler, ground, fog, kind, accent = WORLDS[i]
    rng = random.Random(1000 + i)
    env = {"skyColor": col(sky), "horizonColor": col(hor), "groundColor": col(gnd), "ambientColor": col(amb)}
    if fog:
        env.update({"fog": True, "fogColor": col(fog), "fogMode": "Linear", "fogStart": 45, "fogEnd": 160})
    roots = [
        {"name": "Environment", "components": [{"type": "RenderEnvironment", "fields": env}]},
        {"name": "Directional Light", "euler": leuler, "components": [{"type": "Light", "fields": {"color": col(lcol), "intensity": 1.0}}]},
        # The ground lies under everything: drawn after the other opaque pieces (render queue 2450,
        # still opaque), so the depth test skips the pixels the course covers instead of shading
        # them twice; drawn first by distance it was most of the screen's overdraw.
        {"name": "Ground", "position": [0, -3.6, 20], "scale": [30, 1, 30], "components": [mesh("plane", ground, renderQueue=2450)]},
    ]
    # a ring of props around the play area (the courses lie within about 30 units of the origin)
    props = []
    for k in range(14):
        a = 2 * math.pi * k / 14 + rng.random() * 0.3
        r = 42 + rng.random() * 18
        props.append(prop(kind, accent, rng, "Prop%02d" % k, [round(r*math.sin(a),2), -3.6, round(20 + r*math.cos(a),2)], round(1.0 + rng.random()*0.8, 2)))
    roots.append({"name": "Props", "children": props})
    # the costly scenery: a dense second ring and an animated landmark
    far = []
    for k in range(36):
        a = 2 * math.pi * k / 36 + rng.random() * 0.15
        r = 70 + rng.random() * 25
        far.append(prop(kind, accent, rng, "Far%02d" % k, [round(r*math.sin(a),2), -3.6, round(20 + r*math.cos(a),2)], round(1.4 + rng.random(),2)))
    roots.append({"name": "FarScenery", "costly": True, "children": far})
    landmark = ["DecoWindmill", "DecoWater", "DecoFlag", "DecoFlag", "DecoWindmill", "DecoSpinner", "DecoSpinner", "DecoPulse", "DecoPulse", "DecoSpinner"][i]
    roots.append({"name": "Landmark", "costly": True, "position": [-34, -3.6, 48], "scale": [3, 3, 3],
                  "children": [{"prefab": "CoursePrefabs/" + landmark, "name": landmark}]})
    return {"world": i, "title": name, "roots": roots}

if __name__ == "__main__":
    for i in range(10):
        with open(os.path.join(HERE, "World%d.json" % i), "w") as f:
            json.dump(world(i), f, indent=1)
            f.write("\n")
    print("wrote 10 worlds")
