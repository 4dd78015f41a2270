#!/usr/bin/env python3
"""Writes the course templates of content/CoursePrefabs/ and the catalogue table of its README.

The templates are data; this script is how their geometry is kept consistent (tile sizes,
joints, materials, layers). Edit the catalogue below and run:

    tools/kelvo-course/make_templates.py            # writes the files
    tools/kelvo-course/make_templates.py --check    # fails if a file differs from what it would write

Only the templates listed here are written; other files in the folder (obstacles, balls) are
left alone.
"""
import argparse
import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "content", "CoursePrefabs")
README = os.path.join(OUT, "README.md")

# ---- shared values -------------------------------------------------------------------------

TILE = 4.0          # a floor tile is TILE x TILE, top at y = 0, origin at its centre
SLAB = 0.5          # floor thickness
LAYER_FLOOR = 9
LAYER_CONN = 10
LAYER_MOVABLE = 11  # the hole controller records and restores bodies on this layer
LAYER_WALL = 15

FELT = {"name": "Felt", "dynamicFriction": 0.5, "staticFriction": 0.5, "bounciness": 0.05,
        "rollingFriction": 0.015, "frictionCombine": "Average", "bounceCombine": "Average"}
RAIL = {"name": "Rail", "dynamicFriction": 0.2, "staticFriction": 0.2, "bounciness": 0.55,
        "frictionCombine": "Average", "bounceCombine": "Average"}
WALL = {"name": "Wall", "dynamicFriction": 0.3, "staticFriction": 0.3, "bounciness": 0.4,
        "frictionCombine": "Average", "bounceCombine": "Average"}
ICE = {"name": "Ice", "dynamicFriction": 0.03, "staticFriction": 0.03, "bounciness": 0.05,
       "rollingFriction": 0.002, "frictionCombine": "Minimum", "bounceCombine": "Average"}
SAND = {"name": "Sand", "dynamicFriction": 0.9, "staticFriction": 0.9, "bounciness": 0.0,
        "rollingFriction": 0.09, "frictionCombine": "Maximum", "bounceCombine": "Minimum"}
CRATE = {"name": "Crate", "dynamicFriction": 0.6, "staticFriction": 0.6, "bounciness": 0.2}

GREEN = [0.24, 0.62, 0.30, 1]
GREEN_DARK = [0.18, 0.50, 0.24, 1]
CUP_GREEN = [0.30, 0.70, 0.34, 1]
WOOD = [0.58, 0.38, 0.20, 1]
STONE = [0.70, 0.70, 0.72, 1]
WHITE = [0.95, 0.95, 0.95, 1]
RED = [0.85, 0.15, 0.12, 1]
ICE_BLUE = [0.70, 0.88, 0.98, 1]
SAND_YELLOW = [0.90, 0.80, 0.52, 1]
CRATE_BROWN = [0.66, 0.47, 0.26, 1]
GOLD = [0.95, 0.75, 0.20, 1]


def r(v):
    """Rounds floats for stable, readable files."""
    if isinstance(v, float):
        v = round(v, 5)
        return 0.0 if v == 0 else v
    if isinstance(v, list):
        return [r(x) for x in v]
    if isinstance(v, dict):
        return {k: r(x) for k, x in v.items()}
    return v


def node(name, *, tag=None, layer=None, pos=None, euler=None, scale=None, comps=None, children=None,
         active=None):
    n = {"name": name}
    if tag:
        n["tag"] = tag
    if layer is not None:
        n["layer"] = layer
    if active is not None:
        n["active"] = active
    if pos is not None:
        n["position"] = pos
    if euler is not None:
        n["euler"] = euler
    if scale is not None:
        n["scale"] = scale
    if comps:
        n["components"] = comps
    if children:
        n["children"] = children
    return n


def comp(type_, **fields):
    c = {"type": type_}
    if fields:
        c["fields"] = fields
    return c


def box(name, size, pos, *, layer, color, material=None, euler=None, trigger=False, tag=None, render=True,
        extra=None, shadows=True):
    """An object whose transform scale is the box size: a unit cube collider and a cube mesh."""
    comps = []
    col = {"size": [1, 1, 1]}
    if trigger:
        col["isTrigger"] = True
    if material:
        col["material"] = material
    comps.append(comp("BoxCollider", **col))
    if render:
        rf = {"primitive": "cube", "color": color}
        if not shadows:
            rf["castShadows"] = False
        comps.append(comp("MeshRenderer", **rf))
    comps += extra or []
    return node(name, tag=tag, layer=layer, pos=pos, euler=euler, scale=size, comps=comps)


def visual(name, primitive, size, pos, color, euler=None, shadows=True):
    rf = {"primitive": primitive, "color": color}
    if not shadows:
        rf["castShadows"] = False
    return node(name, pos=pos, euler=euler, scale=size, comps=[comp("MeshRenderer", **rf)])


def trigger(name, size, pos, comps, layer=0, euler=None):
    return node(name, layer=layer, pos=pos, euler=euler, scale=size,
                comps=[comp("BoxCollider", size=[1, 1, 1], isTrigger=True)] + comps)


def slab(name="Body", width=TILE, length=TILE, pos=(0, 0, 0), color=GREEN, material=FELT):
    x, y, z = pos
    return box(name, [width, SLAB, length], [x, y - SLAB / 2, z], layer=LAYER_FLOOR, color=color,
               material=material)


def conn(name, width, pos, euler=None):
    """A connection collider at a joint: a thin trigger straddling the joint line, its local up
    axis along the surface normal there, so the ball's seam check recognises travel along the
    surface across the joint."""
    return node(name, layer=LAYER_CONN, pos=pos, euler=euler, scale=[width, 0.4, 0.6],
                comps=[comp("BoxCollider", size=[1, 1, 1], isTrigger=True)])


def rail_child(name, length, pos, euler=None, height=0.4, thick=0.2):
    x, y, z = pos
    return box(name, [thick, height, length], [x, y + height / 2, z], layer=LAYER_WALL, color=WOOD,
               material=RAIL, euler=euler)


def side_rails(width, length, y=0.0, z=0.0, thick=0.2):
    off = width / 2 + thick / 2
    return [rail_child("RailLeft", length, [-off, y, z], thick=thick),
            rail_child("RailRight", length, [off, y, z], thick=thick)]


def tile_conns(width=TILE, length=TILE, y_back=0.0, y_front=0.0, euler=None):
    return [conn("ConnBack", width, [0, y_back, -length / 2], euler),
            conn("ConnFront", width, [0, y_front, length / 2], euler)]


# ---- meshes --------------------------------------------------------------------------------

class MeshBuilder:
    def __init__(self):
        self.v = []
        self.i = []

    def tri(self, a, b, c, normal):
        """Adds a triangle facing `normal` (clockwise seen from the front: cross(b-a, c-a) points
        along the normal)."""
        ab = [b[k] - a[k] for k in range(3)]
        ac = [c[k] - a[k] for k in range(3)]
        cr = [ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2], ab[0] * ac[1] - ab[1] * ac[0]]
        if sum(cr[k] * normal[k] for k in range(3)) < 0:
            b, c = c, b
        base = len(self.v)
        self.v += [list(a), list(b), list(c)]
        self.i += [base, base + 1, base + 2]

    def quad(self, a, b, c, d, normal):
        self.tri(a, b, c, normal)
        self.tri(a, c, d, normal)

    def data(self):
        return {"vertices": r([list(map(float, p)) for p in self.v]), "indices": self.i}


def green_with_hole(half, hole_r, depth, segments=32):
    """A square green of side 2*half with a round hole of radius hole_r at its centre and the
    slab's sides and underside (`green`), the cup's wall and bottom (`cup`), and the collider:
    the green's top with the cup."""
    m = MeshBuilder()
    cup = MeshBuilder()
    ring, edge = [], []
    for s in range(segments):
        a = 2 * math.pi * s / segments
        dx, dz = math.cos(a), math.sin(a)
        ring.append((hole_r * dx, 0.0, hole_r * dz))
        t = half / max(abs(dx), abs(dz))  # the ray meets the square's edge (corners are rays too)
        edge.append((t * dx, 0.0, t * dz))
    for s in range(segments):
        n = (s + 1) % segments
        m.quad(ring[s], edge[s], edge[n], ring[n], (0, 1, 0))
        top_s, top_n = ring[s], ring[n]
        bot_s = (top_s[0], -depth, top_s[2])
        bot_n = (top_n[0], -depth, top_n[2])
        mid = ((top_s[0] + top_n[0]) / 2, (top_s[2] + top_n[2]) / 2)
        inward = (-mid[0], 0, -mid[1])
        cup.quad(top_s, top_n, bot_n, bot_s, inward)
        cup.tri((0, -depth, 0), bot_s, bot_n, (0, 1, 0))
    top_only = m.data()
    h, y0 = half, -SLAB
    corners = [(-h, -h), (h, -h), (h, h), (-h, h)]
    for k in range(4):
        (x1, z1), (x2, z2) = corners[k], corners[(k + 1) % 4]
        out = ((x1 + x2) / 2, 0, (z1 + z2) / 2)
        m.quad((x1, 0, z1), (x2, 0, z2), (x2, y0, z2), (x1, y0, z1), out)
    m.quad((-h, y0, -h), (h, y0, -h), (h, y0, h), (-h, y0, h), (0, -1, 0))
    green, inside = m.data(), cup.data()
    # The collider has no slab sides or underside: an edge standing at floor height where the
    # green meets the next piece would knock the ball back.
    collider = {"vertices": top_only["vertices"] + inside["vertices"],
                "indices": top_only["indices"] + [i + len(top_only["vertices"]) for i in inside["indices"]]}
    return green, inside, collider


# ---- the catalogue ---------------------------------------------------------------------------

CATALOGUE = []  # (name, size, description, template)


def add(name, size, what, tpl):
    tpl = dict(tpl)
    tpl["name"] = name
    CATALOGUE.append((name, size, what, tpl))


def floor_piece(name, size, what, width=TILE, length=TILE, rails=False, color=GREEN, extra=None, tag=None):
    children = [slab(width=width, length=length, color=color)] + tile_conns(width, length)
    if rails:
        children += side_rails(width, length)
    children += extra or []
    add(name, size, what, node(name, tag=tag or ("CourseObject" if rails else None), layer=LAYER_FLOOR,
                               children=children))


def slope_piece(name, rise, what, rails=False):
    length = TILE
    ang = math.degrees(math.atan2(rise, length))
    slant = math.hypot(length, rise)
    ny, nz = length / slant, -rise / slant  # surface normal (up and back)
    centre = [0, rise / 2 - ny * SLAB / 2, -nz * SLAB / 2]
    body = box("Body", [TILE, SLAB, slant], centre, layer=LAYER_FLOOR, color=GREEN_DARK, material=FELT,
               euler=[-ang, 0, 0])
    children = [body, conn("ConnBack", TILE, [0, 0, -length / 2], [-ang / 2, 0, 0]),
                conn("ConnFront", TILE, [0, rise, length / 2], [-ang / 2, 0, 0])]
    if rails:
        for sx, nm in ((-1, "RailLeft"), (1, "RailRight")):
            x = sx * (TILE / 2 + 0.1)
            children.append(box(nm, [0.2, 0.4, slant], [x, rise / 2 + 0.2 * ny, 0.2 * nz], layer=LAYER_WALL,
                                color=WOOD, material=RAIL, euler=[-ang, 0, 0]))
    add(name, f"4 × 4, rises {rise:g}", what,
        node(name, tag="CourseObject" if rails else None, layer=LAYER_FLOOR, children=children))


def build_catalogue():
    floor_piece("FloorFlat", "4 × 4", "Flat felt tile. Joints (layer 10) at its back and front edges.")
    floor_piece("FloorFlatHalf", "4 × 2", "Half-length flat tile, for fitting lengths.", length=2.0)
    floor_piece("FloorFlatRails", "4 × 4", "Flat tile with a rail on the left and right: a straight lane.",
                rails=True)
    floor_piece("FloorNarrow", "2 × 4", "Narrow path without rails; a miss rolls off the side.", width=2.0)
    floor_piece("FloorNarrowRails", "2 × 4", "Narrow path with rails.", width=2.0, rails=True)
    floor_piece("FloorEnd", "4 × 4", "Dead end: rails on the left, right and front; enter from the back.",
                rails=True, extra=[rail_child("RailFront", TILE + 0.4, [0, 0, TILE / 2 + 0.1], euler=[0, 90, 0])])
    # Bridge: a narrow deck with rails over nothing; posts below it.
    posts = [visual(f"Post{i}", "cylinder", [0.25, 1.0, 0.25], [x, -1.5, z], WOOD)
             for i, (x, z) in enumerate([(-0.6, -1.6), (0.6, -1.6), (-0.6, 1.6), (0.6, 1.6)])]
    add("FloorBridge", "1.4 × 4", "Wooden bridge: a 1.4-wide deck with low rails, on posts; the ball falls "
        "off the open ends only if it misses the deck.",
        node("FloorBridge", tag="CourseObject", layer=LAYER_FLOOR,
             children=[slab(width=1.4, color=WOOD, material=FELT)] + tile_conns(1.4) +
             side_rails(1.4, TILE, thick=0.12) + posts))
    # Corner: enter from the back (-z), leave to the right (+x); rails on the outer sides.
    add("FloorCorner", "4 × 4", "Corner: enter from the back (−Z), leave to the right (+X). Rails on the "
        "left and front; joints at the back and right edges (the right one turned 90° about Y).",
        node("FloorCorner", tag="CourseObject", layer=LAYER_FLOOR, children=[
            slab(),
            conn("ConnBack", TILE, [0, 0, -TILE / 2]),
            conn("ConnRight", TILE, [TILE / 2, 0, 0], [0, 90, 0]),
            rail_child("RailLeft", TILE + 0.4, [-TILE / 2 - 0.1, 0, 0.1]),
            rail_child("RailFront", TILE + 0.2, [-0.1, 0, TILE / 2 + 0.1], euler=[0, 90, 0]),
            visual("CornerPost", "cylinder", [0.3, 0.25, 0.3], [-TILE / 2 - 0.1, 0.25, TILE / 2 + 0.1], WOOD),
        ]))
    slope_piece("FloorSlopeGentle", 0.5, "Gentle slope rising 0.5 over its length (7°); a ball rests on it. "
                "Its front joint is at height 0.5.")
    slope_piece("FloorSlope", 1.0, "Slope rising 1 over its length (14°); a slow ball rolls back down.")
    slope_piece("FloorSlopeSteep", 2.0, "Steep slope rising 2 (26.6°), with rails.", rails=True)
    # Jump ramp: a flat tile with a wedge at its front edge.
    ang = math.degrees(math.atan2(0.5, 1.5))
    slant = math.hypot(1.5, 0.5)
    add("FloorRamp", "4 × 4, lip 0.5 high", "Jump ramp: flat tile whose last 1.5 units rise to a 0.5-high lip, "
        "to throw a fast ball over a gap.",
        node("FloorRamp", layer=LAYER_FLOOR, children=[
            slab(),
            box("Wedge", [TILE, 0.2, slant], [0, 0.25 - 0.1 * math.cos(math.radians(ang)),
                                                TILE / 2 - 0.75 + 0.1 * math.sin(math.radians(ang))],
                layer=LAYER_FLOOR, color=GREEN_DARK, material=FELT, euler=[-ang, 0, 0]),
            conn("ConnBack", TILE, [0, 0, -TILE / 2]),
            conn("ConnWedge", TILE, [0, 0, TILE / 2 - 1.5], [-ang / 2, 0, 0]),
        ]))

    # Walls and rails.
    for name, length in (("RailStraight", 4.0), ("RailShort", 2.0), ("RailLong", 8.0)):
        add(name, f"0.2 × 0.4 × {length:g}", f"Wooden rail {length:g} long along Z; its foot is at the origin.",
            node(name, tag="CourseObject", layer=LAYER_WALL, children=[rail_child("Body", length, [0, 0, 0])]))
    for name, length in (("Wall", 4.0), ("WallShort", 2.0)):
        add(name, f"0.3 × 1.2 × {length:g}", f"Stone wall {length:g} long along Z, 1.2 high; hides the ball "
            "from the camera, so it fades.",
            node(name, tag="CourseObject", layer=LAYER_WALL,
                 children=[box("Body", [0.3, 1.2, length], [0, 0.6, 0], layer=LAYER_WALL, color=STONE,
                               material=WALL)]))
    add("Block", "1 × 0.8 × 1", "Stone block obstacle standing on the floor.",
        node("Block", tag="CourseObject", layer=LAYER_WALL,
             children=[box("Body", [1, 0.8, 1], [0, 0.4, 0], layer=LAYER_WALL, color=STONE, material=WALL)]))
    add("Bumper", "⌀ 0.6 × 1.2", "Round bumper post with a lively bounce.",
        node("Bumper", tag="CourseObject", layer=LAYER_WALL, children=[
            node("Body", layer=LAYER_WALL, pos=[0, 0.6, 0], comps=[
                comp("CapsuleCollider", radius=0.3, height=1.2, direction=1,
                     material=dict(RAIL, name="Bumper", bounciness=0.85, bounceCombine="Maximum"))],
                 children=[visual("Post", "cylinder", [0.6, 0.6, 0.6], [0, 0, 0], RED)])]))

    # Tee.
    add("Tee", "⌀ 0.9 mark", "The tee (tag \"startpoint\"): where the ball is placed. A flat mark only; "
        "place it on a floor piece at floor height.",
        node("Tee", tag="startpoint", children=[
            visual("Mark", "cylinder", [0.9, 0.01, 0.9], [0, 0.011, 0], WHITE, shadows=False),
            visual("Dot", "cylinder", [0.5, 0.012, 0.5], [0, 0.013, 0], RED, shadows=False)]))

    # Cup pieces.
    hole_r, depth = 0.55, 0.45
    green_mesh, cup_mesh, mesh = green_with_hole(TILE / 2, hole_r, depth)

    def cup_children(with_rails):
        kids = [
            node("Green", layer=LAYER_FLOOR, comps=[
                comp("MeshCollider", vertices=mesh["vertices"], indices=mesh["indices"], smoothEdges=True,
                     material=FELT),
                comp("MeshRenderer", mesh=green_mesh, color=CUP_GREEN)], children=[
                node("CupInside", comps=[comp("MeshRenderer", mesh=cup_mesh, color=[0.12, 0.16, 0.12, 1],
                                              castShadows=False)])]),
            conn("ConnBack", TILE, [0, 0, -TILE / 2]),
        ]
        if not with_rails:
            kids.append(conn("ConnFront", TILE, [0, 0, TILE / 2]))
        kids += [
            trigger("HoleTrigger", [0.9, 0.25, 0.9], [0, -depth + 0.13, 0], [comp("HoleTrigger", judgeDelay=0.2)]),
            trigger("AroundHole", [2.6, 0.8, 2.6], [0, 0.3, 0], [comp("AroundHole")]),
            node("Pole", children=[
                visual("Stick", "cylinder", [0.06, 1.3, 0.06], [0, 1.3 - depth, 0], WHITE),
                visual("Flag", "cube", [0.02, 0.45, 0.7], [0, 2.2 - depth, 0.35], RED, shadows=False)]),
            {"prefab": "CoursePrefabs/HoleNumberSign", "position": [1.5, 0, 1.5], "euler": [0, 45, 0]},
        ]
        if with_rails:
            kids += side_rails(TILE, TILE)
            kids.append(rail_child("RailFront", TILE + 0.4, [0, 0, TILE / 2 + 0.1], euler=[0, 90, 0]))
        return kids

    add("Cup", "4 × 4, hole ⌀ 1.1", "Green with the cup: a real hole (radius 0.55, 0.45 deep) in a mesh "
        "floor, `HoleTrigger` in the cup (judgeDelay 0.2), `AroundHole` over it, the flag pole \"Pole\" and "
        "the hole-number sign (tag \"HoleNumber\") at its front right corner.",
        node("Cup", layer=LAYER_FLOOR, children=cup_children(False)))
    add("CupEnd", "4 × 4, hole ⌀ 1.1", "The cup green as a dead end: rails on the left, right and front.",
        node("CupEnd", tag="CourseObject", layer=LAYER_FLOOR, children=cup_children(True)))

    # The hole-number sign: two text faces the controller fills with the hole number.
    def face(name, z, yaw):
        return node(name, pos=[0, 0, z], euler=[0, yaw, 0],
                    comps=[comp("HoleNumberFace", text="", color=[0.1, 0.1, 0.1, 1], size=0.35)])
    add("HoleNumberSign", "0.8 × 1.4", "Hole-number sign (tag \"HoleNumber\", `HoleNumber`): a board on a "
        "post with a text face on each side (`textHoleNumbers` = the two faces).",
        node("HoleNumberSign", tag="HoleNumber", comps=[
            comp("HoleNumber", textHoleNumbers=["Board/FaceFront", "Board/FaceBack"])], children=[
            visual("Post", "cylinder", [0.08, 0.5, 0.08], [0, 0.5, 0], WOOD),
            node("Board", pos=[0, 1.15, 0], children=[
                visual("Panel", "cube", [0.8, 0.5, 0.06], [0, 0, 0], WHITE),
                face("FaceFront", -0.035, 0), face("FaceBack", 0.035, 180)])]))

    # Out of bounds.
    add("OBFloor", "60 × 1 × 60", "Out-of-bounds floor (`OBCollision`): a solid, unseen floor; a ball that "
        "touches it is out 0.5 s later. Place it below the course.",
        node("OBFloor", children=[node("Body", pos=[0, -0.5, 0], scale=[60, 1, 60], comps=[
            comp("BoxCollider", size=[1, 1, 1]), comp("OBCollision")])]))
    add("OutArea", "4 × 2 × 4", "Out-of-bounds volume (`OutTrigger`): a ball entering it is out at once. "
        "Scale it to cover a pit or the space beside a narrow path.",
        node("OutArea", children=[trigger("Volume", [TILE, 2, TILE], [0, -1, 0], [comp("OutTrigger")])]))
    add("OutWater", "4 × 4 pond", "Water hazard: a pond surface 0.3 below the floor with an `OutTrigger` "
        "under it; fill a gap between floor pieces with it.",
        node("OutWater", children=[
            visual("Water", "cube", [TILE, 0.05, TILE], [0, -0.3, 0], [0.25, 0.5, 0.85, 0.8], shadows=False),
            trigger("Volume", [TILE, 1.5, TILE], [0, -1.1, 0], [comp("OutTrigger")])]))

    # Course camera.
    add("CourseCameraPivot", "—", "Course camera pivot (tag \"CourseCamera\", `GameCamera` with "
        "isCourseCamera) with the camera child \"Camera\" at (0, 9, −11) looking down 38°. A record named "
        "\"CourseCameraPivot\" also sets the camera's pose; \"CameraTarget\" places this template and keeps "
        "the camera's.",
        node("CourseCameraPivot", tag="CourseCamera", comps=[comp("GameCamera", isCourseCamera=True)],
             children=[node("Camera", pos=[0, 9, -11], euler=[38, 0, 0],
                            comps=[comp("Camera", fieldOfView=50, nearClipPlane=0.1, farClipPlane=300)])]))

    # Treasure box.
    add("TreasureBox", "0.9 × 0.7 × 0.6", "Treasure chest (`TreasureBoxScript`): the lid \"Top\" opens when "
        "the ball hits it; \"StarBall\" is the effect shown then. Hidden by the hole when it holds no reward.",
        node("TreasureBox", tag="CourseObject", layer=LAYER_WALL, comps=[
            comp("BoxCollider", size=[0.9, 0.5, 0.6], center=[0, 0.25, 0], material=WALL),
            comp("TreasureBoxScript", objTop="Top", psStarBall="StarBall")], children=[
            visual("Chest", "cube", [0.9, 0.5, 0.6], [0, 0.25, 0], CRATE_BROWN),
            node("Top", pos=[0, 0.5, 0.3], children=[
                visual("Lid", "cube", [0.92, 0.18, 0.62], [0, 0.09, -0.31], GOLD)]),
            node("StarBall", active=False, pos=[0, 0.6, 0], children=[
                visual("Glow", "sphere", [0.35, 0.35, 0.35], [0, 0, 0], [1, 0.95, 0.5, 0.9], shadows=False)])]))

    # Crates: loose boxes the ball can push (layer 11, recorded and restored on redo).
    for name, s, mass in (("Crate", 0.6, 0.4), ("CrateLarge", 1.0, 1.2)):
        add(name, f"{s:g} cube", f"Loose wooden crate ({mass:g} kg, `Crate`): kinematic while the hole is "
            "built, then dynamic and asleep until hit.",
            node(name, tag="CourseObject", layer=LAYER_MOVABLE, pos=None, comps=[
                comp("Rigidbody", mass=mass, angularDrag=0.5),
                comp("BoxCollider", size=[s, s, s], center=[0, s / 2, 0], material=CRATE),
                comp("Crate")], children=[visual("Box", "cube", [s, s, s], [0, s / 2, 0], CRATE_BROWN)]))

    # Material-swap zones: a floor tile whose felt changes while the ball is on it.
    for name, mat, rate, color, what in (
            ("ZoneIce", ICE, 1.0, ICE_BLUE, "Ice tile: while the ball is on it the floor's material becomes "
             "ice (almost no friction)."),
            ("ZoneSand", SAND, 0.5, SAND_YELLOW, "Sand tile: while the ball is on it the floor becomes sand "
             "(heavy rolling resistance) and the ball's path correction is halved.")):
        add(name, "4 × 4", what + " `ChangeColliderArea` on the \"Zone\" volume swaps \"Body\"'s material "
            "and restores it when the ball leaves.",
            node(name, layer=LAYER_FLOOR, children=[
                slab(color=color), conn("ConnBack", TILE, [0, 0, -TILE / 2]),
                conn("ConnFront", TILE, [0, 0, TILE / 2]),
                trigger("Zone", [TILE - 0.1, 0.6, TILE - 0.1], [0, 0.3, 0], [
                    comp("ChangeColliderArea", targetMeshCollider="/Body", toPhysicMaterial=mat,
                         reduceVelocityRate=rate)])]))


# ---- output --------------------------------------------------------------------------------

BEGIN = "<!-- catalogue: written by tools/kelvo-course/make_templates.py -->"
END = "<!-- end of catalogue -->"


def catalogue_markdown():
    lines = [BEGIN, "", "| template | size (units) | what it is |", "|---|---|---|"]
    for name, size, what, _ in CATALOGUE:
        lines.append(f"| `{name}` | {size} | {what} |")
    lines += ["", END]
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="only compare")
    args = ap.parse_args()
    build_catalogue()
    wanted = {}
    for name, _, _, tpl in CATALOGUE:
        wanted[os.path.join(OUT, name + ".json")] = json.dumps(r(tpl), indent=1) + "\n"
    with open(README, encoding="utf-8") as f:
        readme = f.read()
    table = catalogue_markdown()
    if BEGIN in readme and END in readme:
        readme = readme[:readme.index(BEGIN)] + table + readme[readme.index(END) + len(END):]
    else:
        readme = readme.rstrip("\n") + "\n\n" + table + "\n"
    wanted[README] = readme
    differ = []
    for path, text in wanted.items():
        old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
        if old != text:
            differ.append(path)
            if not args.check:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
    if args.check:
        for p in differ:
            print("differs:", os.path.relpath(p, ROOT))
        return 1 if differ else 0
    print(f"{len(CATALOGUE)} templates; {len(differ)} files written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
