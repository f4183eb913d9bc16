#!/usr/bin/env python3
"""Writes resources/Data/sceneInfo.json: the 200 level records of Fizzlebrook.

Deterministic (no randomness) and standard library only. Every number comes from the CURVE table
below, so balancing means editing that table and running this script again:

    python3 tools/level_designer.py            # rewrite resources/Data/sceneInfo.json
    python3 tools/level_designer.py --check    # exit 1 when the file differs from the table
    python3 tools/level_designer.py --summary  # one line per chapter: targets, steps, fruit

A record keeps its keys in this order:
    score, step, minBallPower, maxBallPower, detail, reward, task2, task3, task4
"score" is the target (and the star base: stars at 1x, 2x, 3x), "step" the merge budget, ball
numbers spawn from 2^minBallPower up to 2^(maxBallPower - 1), "reward" is the coin reward base,
"task2".."task4" the fruit of each kind to collect (all 0 for a score level).
"""

import argparse
import json
import math
import os
import sys

# --- curve parameters ------------------------------------------------------------------------
# Rough scale of play: a merge scores about 200-900 points, a level offers 20-30 merges, and while
# a collect task is pending roughly a fifth of the spawned pieces are fruit (kind 4 is the most
# frequent, kind 2 the rarest).
CURVE = {
    "levels": 200,
    "chapter_size": 10,
    # Target points per step of the step budget, from level 1 to the last level, eased by the
    # exponent (below 1: faster rise early, gentler later).
    "points_per_step_first": 50,
    "points_per_step_last": 330,
    "points_per_step_exponent": 0.9,
    # Level 1 is a walk-through.
    "first_level_factor": 0.8,
    # Per position in a chapter (1..10): a small wave so neighbouring levels differ.
    "wave": [0.00, 0.04, -0.03, 0.05, -0.02, 0.03, 0.06, -0.04, 0.02, 0.00],
    # The last level of every chapter is a little harder.
    "chapter_end_factor": 1.15,
    "score_round": 50,
    # Step budgets by position in a chapter; chapter 1 is more generous and even.
    "steps_chapter1": [20, 20, 21, 21, 22, 22, 23, 23, 24, 24],
    "steps": [24, 26, 22, 25, 27, 23, 26, 24, 25, 22],
    "collect_extra_steps": 3,
    # Ball exponents: (first chapter, minBallPower, maxBallPower); the last entry at or below a
    # chapter applies. maxBallPower is exclusive: 1 and 5 give numbers 2..16.
    "ball_powers": [(1, 1, 4), (2, 1, 5), (9, 1, 6)],
    # From chapter 9 on, levels at these positions keep the smaller range (a breather).
    "small_range_positions": [1, 3, 5, 8],
    # Coin reward base: from the first to the last level, plus a bonus on chapter ends.
    "reward_first": 10,
    "reward_last": 30,
    "chapter_end_reward_bonus": 5,
    # Collect levels: (first chapter, positions in the chapter); chapter 1 has none and the last
    # level of a chapter is always a score level.
    "collect_positions": [(2, [3, 7]), (5, [2, 5, 8]), (11, [2, 4, 6, 8])],
    # A collect level's score target is this share of a score level's (it is the star base).
    "collect_score_factor": 0.6,
    # Fruit to collect in all, from the first collect level to the last level.
    "fruit_first": 5,
    "fruit_last": 18,
    # How many fruit kinds a collect level asks for: (first chapter, kinds).
    "fruit_kinds": [(2, 1), (6, 2), (12, 3)],
    # Relative frequency of each kind among spawned fruit (kind: weight).
    "fruit_weights": {2: 0.6, 3: 0.8, 4: 1.0},
}

KEY_ORDER = ["score", "step", "minBallPower", "maxBallPower", "detail", "reward", "task2", "task3", "task4"]

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_OUT = os.path.join(ROOT, "resources", "Data", "sceneInfo.json")


def stepwise(table, chapter):
    """The value of the last (first chapter, ...) entry whose chapter is at or below `chapter`."""
    chosen = table[0]
    for entry in table:
        if entry[0] <= chapter:
            chosen = entry
    return chosen


def progress(level, c):
    return (level - 1) / max(1, c["levels"] - 1)


def round_to(value, unit):
    return max(unit, int(round(value / unit)) * unit)


def is_collect(chapter, position, c):
    if chapter < c["collect_positions"][0][0] or position == c["chapter_size"]:
        return False
    return position in stepwise(c["collect_positions"], chapter)[1]


def fruit_tasks(level, chapter, c):
    """task2, task3, task4 of a collect level."""
    kinds_count = stepwise(c["fruit_kinds"], chapter)[1]
    total = c["fruit_first"] + (c["fruit_last"] - c["fruit_first"]) * progress(level, c)
    # Rotate which kinds are asked for so that levels differ; the rarer kinds ask for fewer.
    all_kinds = [4, 3, 2]
    start = level % 3
    kinds = sorted((all_kinds * 2)[start:start + kinds_count])
    weights = c["fruit_weights"]
    weight_sum = sum(weights[k] for k in kinds)
    tasks = {2: 0, 3: 0, 4: 0}
    for k in kinds:
        tasks[k] = max(2, int(round(total * weights[k] / weight_sum)))
    return tasks


def design_level(level, c=CURVE):
    size = c["chapter_size"]
    chapter = (level - 1) // size + 1
    position = (level - 1) % size + 1
    collect = is_collect(chapter, position, c)

    steps = (c["steps_chapter1"] if chapter == 1 else c["steps"])[position - 1]
    if collect:
        steps += c["collect_extra_steps"]

    t = progress(level, c)
    pps = c["points_per_step_first"] + (c["points_per_step_last"] - c["points_per_step_first"]) * (
        t ** c["points_per_step_exponent"])
    pps *= 1.0 + c["wave"][position - 1]
    if position == size:
        pps *= c["chapter_end_factor"]
    if level == 1:
        pps *= c["first_level_factor"]
    base_steps = (c["steps_chapter1"] if chapter == 1 else c["steps"])[position - 1]
    score = pps * base_steps
    if collect:
        score *= c["collect_score_factor"]
    score = round_to(score, c["score_round"])

    _, min_power, max_power = stepwise(c["ball_powers"], chapter)
    if chapter >= c["ball_powers"][-1][0] and position in c["small_range_positions"]:
        max_power -= 1

    reward = int(round(c["reward_first"] + (c["reward_last"] - c["reward_first"]) * t))
    if position == size:
        reward += c["chapter_end_reward_bonus"]

    tasks = fruit_tasks(level, chapter, c) if collect else {2: 0, 3: 0, 4: 0}
    if collect:
        detail = "Collect %d fruits!" % sum(tasks.values())
    else:
        detail = "Reach %d points!" % score

    record = {
        "score": score,
        "step": steps,
        "minBallPower": min_power,
        "maxBallPower": max_power,
        "detail": detail,
        "reward": reward,
        "task2": tasks[2],
        "task3": tasks[3],
        "task4": tasks[4],
    }
    assert list(record) == KEY_ORDER
    return record


def design_all(c=CURVE):
    return {"level%d" % n: design_level(n, c) for n in range(1, c["levels"] + 1)}


def render(levels):
    """One level per line, keys in record order."""
    lines = ["{"]
    items = list(levels.items())
    for i, (key, record) in enumerate(items):
        comma = "," if i + 1 < len(items) else ""
        lines.append("  %s: %s%s" % (json.dumps(key), json.dumps(record, ensure_ascii=False), comma))
    lines.append("}")
    return "\n".join(lines) + "\n"


def summary(levels, c=CURVE):
    size = c["chapter_size"]
    out = []
    for chapter in range(1, c["levels"] // size + 1):
        recs = [levels["level%d" % n] for n in range((chapter - 1) * size + 1, chapter * size + 1)]
        collect = [r for r in recs if r["task2"] + r["task3"] + r["task4"] > 0]
        out.append("chapter %2d: targets %5d..%5d  steps %2d..%2d  collect %d (fruit %s)  reward %d..%d" % (
            chapter, min(r["score"] for r in recs), max(r["score"] for r in recs),
            min(r["step"] for r in recs), max(r["step"] for r in recs), len(collect),
            ",".join(str(r["task2"] + r["task3"] + r["task4"]) for r in collect) or "-",
            min(r["reward"] for r in recs), max(r["reward"] for r in recs)))
    return "\n".join(out)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=DEFAULT_OUT, help="where to write (default: %(default)s)")
    parser.add_argument("--check", action="store_true", help="compare with the file instead of writing")
    parser.add_argument("--summary", action="store_true", help="print one line per chapter")
    args = parser.parse_args(argv)

    levels = design_all()
    text = render(levels)
    if args.summary:
        print(summary(levels))
    if args.check:
        try:
            with open(args.out, encoding="utf-8") as f:
                current = f.read()
        except OSError as e:
            print("level_designer: cannot read %s: %s" % (args.out, e), file=sys.stderr)
            return 1
        if current != text:
            print("level_designer: %s differs from the curve table; run tools/level_designer.py" % args.out,
                  file=sys.stderr)
            return 1
        return 0
    if not args.summary or args.out != DEFAULT_OUT:
        os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
        with open(args.out, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
