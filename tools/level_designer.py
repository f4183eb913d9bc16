#!/usr/bin/env python3
"""Writes resources/Data/sceneInfo.json: the 200 level records of Fizzlebrook.

Deterministic (no randomness) and standard library only. Every number comes from the CURVE table
below, so balancing means editing that table and running this script again:

    python3 tools/level_designer.py            # rewrite resources/Data/sceneInfo.json
    python3 tools/level_designer.py --check    # exit 1 when the file differs from the table
    python3 tools/level_designer.py --summary  # one line per chapter: aim, targets, steps, fruit

Each level is given an aimed win rate (a falling curve over the chapters, a wave inside each
chapter, a harder last level), and its target is read off the measured play of the reference
player (the autoplayer): the score it reaches within the step budget that often, or for a collect
level the steps within which it catches the fruit that often. tools/balancer checks the result.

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
from statistics import NormalDist

# --- curve parameters ------------------------------------------------------------------------
# Difficulty is set as the share of attempts the reference player should win: the autoplayer of
# tools/balancer (longest link first, no items). Its play is measured once (the "reference_*"
# entries below, written by tools/measure_reference.py --write) and every target and budget is
# read off it: a score target is the score the reference player reaches within the step budget
# in that share of its games; a collect level's budget is the number of steps within which it has
# caught the fruit that often. When the game's rules or the autoplayer change, measure again and
# update the reference entries; the difficulty entries say what the game should feel like.
CURVE = {
    "levels": 200,
    "chapter_size": 10,
    # Aimed win rate by chapter, from the first chapter to the last, eased by the exponent.
    "win_first": 0.97,
    "win_last": 0.33,
    "win_exponent": 1.0,
    # Per position in a chapter (1..10): a small wave so neighbouring levels differ.
    "wave": [0.02, -0.02, 0.03, -0.01, 0.02, -0.03, 0.01, 0.03, -0.02, 0.00],
    # The last level of every chapter is a little harder.
    "chapter_end_drop": 0.15,
    # Level 1 is a walk-through.
    "first_level_win": 0.99,
    "win_bounds": (0.05, 0.99),
    "score_round": 50,
    # Step budgets of score levels by position in a chapter; chapter 1 is more generous and even.
    "steps_chapter1": [20, 20, 21, 21, 22, 22, 23, 23, 24, 24],
    "steps": [24, 26, 22, 25, 27, 23, 26, 24, 25, 22],
    # Collect budgets stay within these bounds.
    "collect_steps_bounds": (8, 30),
    # Ball exponents of score levels: (first chapter, minBallPower, maxBallPower); the last entry
    # at or below a chapter applies. maxBallPower is exclusive: 1 and 5 give numbers 2..16.
    "ball_powers": [(1, 1, 4), (2, 1, 5), (9, 1, 6)],
    # From chapter 9 on, levels at these positions keep the smaller range (a breather).
    "small_range_positions": [1, 3, 5, 8],
    # Collect levels always keep the small range: fruit take room in the jar, and with more
    # numbers on the board it soon has no link left.
    "collect_ball_powers": (1, 4),
    # Coin reward base: from the first to the last level, plus a bonus on chapter ends.
    "reward_first": 10,
    "reward_last": 30,
    "chapter_end_reward_bonus": 5,
    # Collect levels: (first chapter, positions in the chapter); chapter 1 has none and the last
    # level of a chapter is always a score level.
    "collect_positions": [(2, [3, 7]), (5, [2, 5, 8]), (11, [2, 4, 6, 8])],
    # A collect level's score target (the star base) is this share of what the reference player
    # scores in its budget.
    "collect_score_factor": 0.6,
    # Fruit to collect in all, from the first collect level to the last level.
    "fruit_first": 5,
    "fruit_last": 20,
    # How many fruit kinds a collect level asks for: (first chapter, kinds).
    "fruit_kinds": [(2, 1), (6, 2), (12, 3)],
    # How a level's fruit are shared between its kinds (kind: weight). Kind 2 spawns the least
    # often, kind 4 the most.
    "fruit_weights": {2: 0.6, 3: 0.8, 4: 1.0},
    # --- the reference player ---
    # Points after n steps, by ball range "min-max": (points at 0, points per step, spread per
    # step); the spread is the standard deviation over seeds divided by n.
    "reference_points": {"1-4": (751, 604, 62), "1-5": (562, 572, 70), "1-6": (-8, 585, 74)},
    # Where the scores of n steps fall around that mean, in spreads (spread per step x n): the
    # share of attempts scoring below, and how far below or above the mean that is. The scores
    # lean to the high side, so a plain normal curve would set the hard targets too low.
    "reference_score_shape": {"1-4": [(0.02, -2.09), (0.05, -1.58), (0.10, -1.22), (0.20, -0.83), (0.30, -0.52), (0.40, -0.28), (0.50, 0.01), (0.60, 0.24), (0.70, 0.48), (0.80, 0.80), (0.90, 1.25), (0.95, 1.57), (0.98, 1.99)], "1-5": [(0.02, -1.95), (0.05, -1.61), (0.10, -1.28), (0.20, -0.86), (0.30, -0.56), (0.40, -0.28), (0.50, -0.02), (0.60, 0.26), (0.70, 0.54), (0.80, 0.86), (0.90, 1.31), (0.95, 1.64), (0.98, 2.08)], "1-6": [(0.02, -1.87), (0.05, -1.52), (0.10, -1.20), (0.20, -0.84), (0.30, -0.56), (0.40, -0.29), (0.50, -0.07), (0.60, 0.19), (0.70, 0.47), (0.80, 0.81), (0.90, 1.28), (0.95, 1.75), (0.98, 2.20)]},
    # The chance per step that the board is left with no link at all (the attempt is lost).
    "reference_stall": {"1-4": 0.0, "1-5": 0.0004, "1-6": 0.0025},
    # Collect levels: median steps to catch one fruit, by the kinds a level asks for (fruit spawn
    # most often while kind 4 is asked for).
    "reference_steps_per_fruit": {"2": 2.5, "3": 1.1, "4": 0.8, "2+3": 1.2, "2+4": 0.9, "3+4": 0.8, "2+3+4": 0.78},
    # Steps needed over the median, by the share of attempts done within them (stuck boards
    # counted as never done).
    "reference_need_ratio": [(0.10, 0.50), (0.20, 0.64), (0.30, 0.75), (0.40, 0.88), (0.50, 1.00), (0.60, 1.14), (0.70, 1.38), (0.80, 1.75), (0.85, 2.12), (0.90, 2.75), (0.95, 4.44)],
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


def aimed_win_rate(level, chapter, position, c):
    """The share of attempts the reference player should win."""
    chapters = c["levels"] // c["chapter_size"]
    t = (chapter - 1) / max(1, chapters - 1)
    win = c["win_first"] + (c["win_last"] - c["win_first"]) * t ** c["win_exponent"]
    win += c["wave"][position - 1]
    if position == c["chapter_size"]:
        win -= c["chapter_end_drop"]
    if level == 1:
        win = c["first_level_win"]
    low, high = c["win_bounds"]
    return min(high, max(low, win))


def range_key(min_power, max_power):
    return "%d-%d" % (min_power, max_power)


def reference_points(key, steps, c):
    """Mean and spread of the reference player's points after `steps` steps."""
    at_zero, per_step, spread = c["reference_points"][key]
    return at_zero + per_step * steps, spread * steps


def score_target(win, key, steps, c):
    """The score the reference player reaches within `steps` in a `win` share of its attempts."""
    # Attempts lost to a stuck board are lost whatever the target: ask the rest for more.
    alive = (1.0 - c["reference_stall"][key]) ** steps
    share = min(0.995, win / alive)
    mean, spread = reference_points(key, steps, c)
    return mean + spread_quantile(key, 1.0 - share, c) * spread


def read_table(table, x):
    """The value at `x` of a table of (x, value) pairs: linear between entries, flat beyond."""
    if x <= table[0][0]:
        return table[0][1]
    for (x0, v0), (x1, v1) in zip(table, table[1:]):
        if x <= x1:
            return v0 + (v1 - v0) * (x - x0) / (x1 - x0)
    return table[-1][1]


def spread_quantile(key, share, c):
    """How many spreads from the mean the reference player's score lies for `share` of attempts
    below it: read off the measured shape, else the normal curve."""
    table = c.get("reference_score_shape", {}).get(key)
    return read_table(table, share) if table else NormalDist().inv_cdf(share)


def need_ratio(share, c):
    """Steps needed over the median steps, for a `share` of attempts."""
    return read_table(c["reference_need_ratio"], share)


def collect_steps(win, tasks, c):
    """The step budget within which the reference player catches `tasks` in a `win` share."""
    kinds = "+".join(str(k) for k in (2, 3, 4) if tasks[k] > 0)
    per_fruit = c["reference_steps_per_fruit"][kinds]
    median = per_fruit * sum(tasks.values())
    low, high = c["collect_steps_bounds"]
    return min(high, max(low, int(math.ceil(median * need_ratio(win, c)))))


def design_level(level, c=CURVE):
    size = c["chapter_size"]
    chapter = (level - 1) // size + 1
    position = (level - 1) % size + 1
    collect = is_collect(chapter, position, c)
    win = aimed_win_rate(level, chapter, position, c)

    if collect:
        min_power, max_power = c["collect_ball_powers"]
        tasks = fruit_tasks(level, chapter, c)
        steps = collect_steps(win, tasks, c)
        mean, _ = reference_points(range_key(min_power, max_power), steps, c)
        score = round_to(mean * c["collect_score_factor"], c["score_round"])
        detail = "Collect %d fruits!" % sum(tasks.values())
    else:
        _, min_power, max_power = stepwise(c["ball_powers"], chapter)
        if chapter >= c["ball_powers"][-1][0] and position in c["small_range_positions"]:
            max_power -= 1
        tasks = {2: 0, 3: 0, 4: 0}
        steps = (c["steps_chapter1"] if chapter == 1 else c["steps"])[position - 1]
        score = round_to(score_target(win, range_key(min_power, max_power), steps, c), c["score_round"])
        detail = "Reach %d points!" % score

    t = progress(level, c)
    reward = int(round(c["reward_first"] + (c["reward_last"] - c["reward_first"]) * t))
    if position == size:
        reward += c["chapter_end_reward_bonus"]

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
        numbers = range((chapter - 1) * size + 1, chapter * size + 1)
        recs = [levels["level%d" % n] for n in numbers]
        aims = [aimed_win_rate(n, chapter, (n - 1) % size + 1, c) for n in numbers]
        collect = [r for r in recs if r["task2"] + r["task3"] + r["task4"] > 0]
        out.append("chapter %2d: aim %3.0f%%  targets %5d..%5d  steps %2d..%2d  collect %d (fruit %s)  reward %d..%d" % (
            chapter, 100 * sum(aims) / len(aims), min(r["score"] for r in recs), max(r["score"] for r in recs),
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
