#!/usr/bin/env python3
"""Writes a script that drags the hinted link of a state dump, stops with the finger past its
last ball (still inside it, so no other ball joins) and takes the screenshot "long_link", then lets go.

    readme_drag.py STATE.json PREFIX.json OUT.json

PREFIX.json is the script that led to the dump (its steps are replayed first, so the board is the
same); the board's world units map to the script's canvas units at 150 per metre (540 x 960)."""
import json
import sys

state, prefix, out = sys.argv[1:4]
level = json.load(open(state))["level"]
where = {b["id"]: (b["x"], b["y"]) for b in level["balls"]}
link = [where[b["id"]] for b in level["hint"]["balls"] if b["id"] in where][:7]
if len(link) < 3:
    sys.exit("readme_drag.py: the hint has fewer than three balls")


def canvas(p):
    return [round(p[0] * 150, 1), round(p[1] * 150, 1)]


steps = json.load(open(prefix))
steps += [{"down": canvas(link[0])}, {"frames": 2}]
for p in link[1:]:
    steps += [{"move": canvas(p)}, {"frames": 3}]
(lx, ly), (px, py) = link[-1], link[-2]
steps += [{"move": canvas((lx + 0.45 * (lx - px), ly + 0.45 * (ly - py)))}, {"frames": 12},
          {"screenshot": "long_link"}, {"up": True}, {"frames": 2}]
json.dump(steps, open(out, "w"))
