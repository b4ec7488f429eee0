#!/usr/bin/env python3
"""Writes the 24 level-ladder track descriptions to content/tracks/levels/.

Each level is a closed loop whose distance from its centre varies with the angle round it
(a few cosine harmonics): such a loop can never cross itself. Later levels get longer laps,
stronger harmonics (tighter, more varied bends) and more climbing. Each shape is checked
against the same limits as the game's validator and softened until it passes; the game's
tests then validate and build every file.

    python3 tools/track_variants.py            # rewrite the 24 files
    ./build/velrun --validate-track content/tracks/levels/level_07.json

Deterministic: the same script always writes the same files.
"""

import math
import os
import random

LEVELS = 24
OUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "tracks", "levels")

NAMES = [
    "Meadow Run", "Brook Hollow", "Chalk Downs", "Willow Bend", "Saltmarsh", "Copper Hill",
    "Fenwick Park", "Heather Moor", "Quarry Lane", "Juniper Rise", "Glass Lake", "Red Mill",
    "Falcon Crest", "Amber Valley", "Stonebridge", "Pinecliff", "Ironwood", "Harrow Gap",
    "Bluewater", "Kestrel Ridge", "Thunder Flats", "Highmoor", "Eagle Summit", "Crown Circuit",
]

# Limits the validator enforces, with a margin so that smoothing never tips a shape over.
MIN_INNER_RADIUS = 8.0 + 4.0
KERB = 1.0
MIN_RUNOFF = 3.0 + 1.0
GRID_MIN_RADIUS = 60.0 * 1.5
GRID_LENGTH = 6 + 7 * 8 + 5 + 20


def shape(params, count):
    """Points (x, z) of the loop for the given harmonics, scaled later."""
    pts = []
    for i in range(count):
        t = 2 * math.pi * i / count
        r = 1.0 + sum(a * math.cos(k * t + phase) for k, a, phase in params["harmonics"])
        angle = params["direction"] * t
        pts.append((r * math.cos(angle), r * math.sin(angle)))
    return pts


def length(pts):
    return sum(math.dist(pts[i], pts[(i + 1) % len(pts)]) for i in range(len(pts)))


def curvatures(pts):
    """Signed curvature at each point from its neighbours (positive turns right)."""
    n = len(pts)
    out = []
    for i in range(n):
        a, b, c = pts[i - 1], pts[i], pts[(i + 1) % n]
        h1 = math.atan2(b[0] - a[0], b[1] - a[1])
        h2 = math.atan2(c[0] - b[0], c[1] - b[1])
        turn = (h2 - h1 + math.pi) % (2 * math.pi) - math.pi
        out.append(turn / (0.5 * (math.dist(a, b) + math.dist(b, c))))
    return out


def acceptable(pts, width, runoff):
    n = len(pts)
    for k in curvatures(pts):
        if abs(k) > 1e-9 and 1 / abs(k) - width / 2 < MIN_INNER_RADIUS:
            return False
    arc = [0.0]
    for i in range(n - 1):
        arc.append(arc[-1] + math.dist(pts[i], pts[i + 1]))
    total = length(pts)
    needed = width + 2 * (KERB + MIN_RUNOFF) + 1
    for i in range(n):
        for j in range(i + 1, n):
            chord = math.dist(pts[i], pts[j])
            along = min(arc[j] - arc[i], total - (arc[j] - arc[i]))
            if along > 2 * chord and chord < needed:
                return False
    return True


def start_index(pts):
    """The point with the straightest stretch before it, for the grid."""
    n = len(pts)
    curv = curvatures(pts)
    spacing = length(pts) / n
    window = max(2, int(math.ceil(GRID_LENGTH / spacing)))
    best, best_value = 0, float("inf")
    for i in range(n):
        worst = max(abs(curv[(i - k) % n]) for k in range(window + 1))
        if worst < best_value:
            best, best_value = i, worst
    return best, best_value


def level_params(level, rng):
    progress = (level - 1) / (LEVELS - 1)  # 0 on the first level, 1 on the last
    strength = 0.7 + 1.6 * progress
    return {
        "length": 1100 + 2500 * progress + rng.uniform(-120, 120),
        "width": rng.choice([11, 12, 12, 13, 14]),
        "runoff": rng.choice([6, 7, 8, 9, 10]),
        "direction": -1 if level % 2 else 1,  # odd levels run clockwise
        "harmonics": [
            (2, rng.uniform(0.08, 0.22) * strength, rng.uniform(0, 2 * math.pi)),
            (3, rng.uniform(0.02, 0.12) * strength, rng.uniform(0, 2 * math.pi)),
            # Higher harmonics make the tighter bends; longer laps need more of them.
            (4, rng.uniform(0.01, 0.06) * strength * (1 + progress), rng.uniform(0, 2 * math.pi)),
            (5, rng.uniform(0.01, 0.035) * strength * (1 + progress), rng.uniform(0, 2 * math.pi)),
            (6 + level % 3, rng.uniform(0.005, 0.025) * strength * (1 + 1.5 * progress), rng.uniform(0, 2 * math.pi)),
        ],
        "climb": rng.uniform(2, 6) + 28 * progress * rng.uniform(0.4, 1.0),
        "climbPhase": rng.uniform(0, 2 * math.pi),
        "hills": round(rng.uniform(2, 5) + 6 * progress, 1),
        "trees": rng.choice([6, 10, 14, 20, 28]),
        "stands": rng.choice([0.5, 1, 1.5, 2]),
        "cones": rng.choice([2, 3, 4, 5]),
    }


def fmt(v):
    v = round(v, 1)
    return str(int(v)) if v == int(v) else str(v)


def build_level(level):
    rng = random.Random(1000 + level)
    params = level_params(level, rng)
    count = max(32, int(params["length"] / 32))
    for attempt in range(40):
        unit = shape(params, count)
        scale = params["length"] / length(unit)
        pts = [(x * scale, z * scale) for x, z in unit]
        # Bends are judged on the loop itself, sampled finely: the control points alone
        # hide how tight a bend gets between them.
        fine = [(x * scale, z * scale) for x, z in shape(params, count * 6)]
        first, straightness = start_index(pts)
        if acceptable(fine, params["width"], params["runoff"]) and straightness < 1 / GRID_MIN_RADIUS:
            break
        # Soften the shape and try again.
        params["harmonics"] = [(k, a * 0.88, p) for k, a, p in params["harmonics"]]
    else:
        raise SystemExit(f"level {level}: no acceptable shape")

    n = len(pts)
    pts = pts[first:] + pts[:first]
    curv = curvatures(pts)
    lines = []
    for i, (x, z) in enumerate(pts):
        t = 2 * math.pi * i / n
        elevation = params["climb"] * 0.5 * (1 + math.sin(t + params["climbPhase"])) + 0.15 * params["climb"] * math.sin(3 * t)
        banking = max(-6.0, min(6.0, curv[i] * 400))
        lines.append('    {"x": %s, "z": %s, "elevation": %s, "banking": %s}' % (fmt(x), fmt(z), fmt(elevation), fmt(banking)))

    name = f"Level {level}: {NAMES[level - 1]}"
    text = "{\n"
    text += f'  "name": "{name}",\n'
    text += f'  "defaultWidth": {params["width"]},\n'
    text += f'  "runoff": {params["runoff"]},\n'
    text += '  "surfaces": {"road": "Asphalt", "verge": "Grass", "bendRunoff": "Dirt", "terrain": ["Grass", "Dirt"]},\n'
    text += f'  "terrain": {{"hills": {fmt(params["hills"])}}},\n'
    text += '  "grid": {"slots": 8},\n'
    text += '  "route": {"nodeSpacing": 40},\n'
    text += ('  "decoration": {"treesPerHectare": %s, "conesPerBend": %s, "standsPerKm": %s, "seed": %d},\n'
             % (fmt(params["trees"]), fmt(params["cones"]), fmt(params["stands"]), level))
    text += '  "points": [\n' + ",\n".join(lines) + "\n  ]\n}\n"
    return text


def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    for level in range(1, LEVELS + 1):
        path = os.path.join(OUT_DIR, f"level_{level:02d}.json")
        with open(path, "w", encoding="ascii") as f:
            f.write(build_level(level))
        print(path)


if __name__ == "__main__":
    main()
