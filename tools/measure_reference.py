#!/usr/bin/env python3
"""Measures the reference player (the autoplayer) for tools/level_designer.py.

Plays test levels through tools/balancer with a resources folder of its own (the shipped one,
with a sceneInfo.json whose first levels are replaced by experiments) and prints the
"reference_*" entries of the designer's CURVE table:

  - score levels with an unreachable target and budgets of 20 to 28 steps, per ball range:
    the points after n steps (a line through the means, and the spread over seeds divided by n),
    how the scores fall around that line (quantiles in spreads), and the chance per step that
    the board is left without a link;
  - collect levels with a budget too large to run out, per set of fruit kinds: the median steps
    to catch one fruit, and how the steps needed spread around the median.

    python3 tools/measure_reference.py                  # build-bal/tools/balancer, all cores
    python3 tools/measure_reference.py --seeds 100 --jobs 2
    python3 tools/measure_reference.py --write          # and put them into the designer's table

Seeds start at 1001 so that the measurement never shares a game with the balancer's own check
(seeds 1-20). Standard library only.
"""

import argparse
import csv
import json
import math
import os
import re
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import level_designer  # noqa: E402  (the curve's ranges, kinds and fruit weights)

BUDGETS = (20, 22, 24, 26, 28)  # the budgets score levels are given
RANGES = {"1-4": (1, 4), "1-5": (1, 5), "1-6": (1, 6)}
KIND_SETS = ["2", "3", "4", "2+3", "2+4", "3+4", "2+3+4"]
FRUIT_TOTAL = 10  # fruit of a collect experiment, shared between its kinds by the curve's weights
COLLECT_BUDGET = 150
FIRST_LEVEL = 11  # past the guided levels of chapter 1
UNREACHABLE = 10 ** 9
SHAPE_SHARES = (0.02, 0.05, 0.10, 0.20, 0.30, 0.40, 0.50, 0.60, 0.70, 0.80, 0.90, 0.95, 0.98)


def experiments():
    """(level number, record, what it measures) for every experiment."""
    out = []
    level = FIRST_LEVEL
    for key, (lo, hi) in RANGES.items():
        for budget in BUDGETS:
            record = {"score": UNREACHABLE, "step": budget, "minBallPower": lo, "maxBallPower": hi,
                      "detail": "Reach %d points!" % UNREACHABLE, "reward": 10, "task2": 0, "task3": 0, "task4": 0}
            out.append((level, record, ("score", key, budget)))
            level += 1
    weights = level_designer.CURVE["fruit_weights"]
    lo, hi = level_designer.CURVE["collect_ball_powers"]
    for kinds in KIND_SETS:
        ks = [int(k) for k in kinds.split("+")]
        total_weight = sum(weights[k] for k in ks)
        tasks = {k: 0 for k in (2, 3, 4)}
        for k in ks:
            tasks[k] = max(1, int(round(FRUIT_TOTAL * weights[k] / total_weight)))
        record = {"score": 50, "step": COLLECT_BUDGET, "minBallPower": lo, "maxBallPower": hi,
                  "detail": "Collect %d fruits!" % sum(tasks.values()), "reward": 10,
                  "task2": tasks[2], "task3": tasks[3], "task4": tasks[4]}
        out.append((level, record, ("collect", kinds, sum(tasks.values()))))
        level += 1
    return out


def make_resources(folder, plan):
    """A resources folder that is the shipped one but for the experiments' level records."""
    shipped = os.path.join(ROOT, "resources")
    for entry in os.listdir(shipped):
        if entry != "Data":
            os.symlink(os.path.join(shipped, entry), os.path.join(folder, entry))
    data = os.path.join(folder, "Data")
    os.mkdir(data)
    for entry in os.listdir(os.path.join(shipped, "Data")):
        if entry != "sceneInfo.json":
            os.symlink(os.path.join(shipped, "Data", entry), os.path.join(data, entry))
    with open(os.path.join(shipped, "Data", "sceneInfo.json"), encoding="utf-8") as f:
        levels = json.load(f)
    for number, record, _ in plan:
        levels["level%d" % number] = record
    with open(os.path.join(data, "sceneInfo.json"), "w", encoding="utf-8") as f:
        f.write(level_designer.render(levels))


def quantile(sorted_values, p):
    """The p-quantile (linear between neighbours) of a sorted list that may end in infinities."""
    if not sorted_values:
        return math.inf
    x = p * (len(sorted_values) - 1)
    i = int(math.floor(x))
    j = min(i + 1, len(sorted_values) - 1)
    a, b = sorted_values[i], sorted_values[j]
    if math.isinf(a) or math.isinf(b):
        return a if x == i else math.inf
    return a + (b - a) * (x - i)


def fit(runs, plan, shares):
    by_level = {}
    for row in runs:
        by_level.setdefault(int(row["level"]), []).append(row)
    points, stall, shape = {}, {}, {}
    for key in RANGES:
        means, spreads, stalls, steps = [], [], 0, 0
        for number, _, what in plan:
            if what[0] != "score" or what[1] != key:
                continue
            rows = by_level.get(number, [])
            finished = [int(r["score"]) for r in rows if r["stalled"] == "0" and r["crashed"] == "0"]
            stalls += sum(1 for r in rows if r["stalled"] == "1")
            steps += sum(int(r["steps_used"]) for r in rows)
            if len(finished) >= 2:
                means.append((what[2], statistics.mean(finished)))
                spreads.append(statistics.stdev(finished) / what[2])
        n = [b for b, _ in means]
        m = [v for _, v in means]
        slope = statistics.linear_regression(n, m).slope
        intercept = statistics.mean(m) - slope * statistics.mean(n)
        points[key] = (int(round(intercept)), int(round(slope)), int(round(statistics.mean(spreads))))
        stall[key] = round(stalls / max(1, steps), 4)
        # Where the scores fall around that line, in spreads: the shape of the distribution.
        z = []
        for number, _, what in plan:
            if what[0] != "score" or what[1] != key:
                continue
            mean = points[key][0] + points[key][1] * what[2]
            spread = points[key][2] * what[2]
            z += [(int(r["score"]) - mean) / spread for r in by_level.get(number, [])
                  if r["stalled"] == "0" and r["crashed"] == "0"]
        z.sort()
        shape[key] = [(p, round(quantile(z, p), 2)) for p in SHAPE_SHARES]

    per_fruit, ratios = {}, []
    for number, _, what in plan:
        if what[0] != "collect":
            continue
        rows = by_level.get(number, [])
        needed = sorted(int(r["step_budget"]) - int(r["steps_left_at_target"]) if r["won"] == "1" else math.inf
                        for r in rows)
        median = quantile(needed, 0.5)
        per_fruit[what[1]] = round(median / what[2], 2)
        ratios += [v / median for v in needed]
    ratios.sort()
    need = [(p, round(quantile(ratios, p), 2)) for p in shares]
    return points, stall, shape, per_fruit, need


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--balancer", default=os.path.join(ROOT, "build-bal", "tools", "balancer"))
    parser.add_argument("--seeds", type=int, default=300)
    parser.add_argument("--first-seed", type=int, default=1001)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--runs", help="also keep the balancer's lines per run here")
    parser.add_argument("--write", action="store_true",
                        help="write the entries into tools/level_designer.py (then run it to regenerate)")
    args = parser.parse_args(argv)

    plan = experiments()
    with tempfile.TemporaryDirectory(prefix="fizz-reference-") as folder:
        resources = os.path.join(folder, "resources")
        os.mkdir(resources)
        make_resources(resources, plan)
        runs_file = args.runs or os.path.join(folder, "runs.csv")
        command = [args.balancer, "--resources", resources, "--levels",
                   "%d-%d" % (plan[0][0], plan[-1][0]), "--seeds", str(args.seeds), "--first-seed",
                   str(args.first_seed), "--jobs", str(args.jobs), "--runs", runs_file, "--no-progress",
                   "--frame-cap", str(60 * 60 * 60)]
        done = subprocess.run(command, stdout=subprocess.DEVNULL)
        if done.returncode not in (0, 1):  # 1: the difficulty goals, which mean nothing here
            print("measure_reference: the balancer failed (%d)" % done.returncode, file=sys.stderr)
            return 1
        with open(runs_file, newline="", encoding="utf-8") as f:
            runs = list(csv.DictReader(f))

    shares = [p for p, _ in level_designer.CURVE["reference_need_ratio"]]
    points, stall, shape, per_fruit, need = fit(runs, plan, shares)
    entries = {
        "reference_points": "{%s}" % ", ".join('"%s": (%d, %d, %d)' % ((k,) + v) for k, v in points.items()),
        "reference_stall": json.dumps(stall),
        "reference_score_shape": "{%s}" % ", ".join(
            '"%s": [%s]' % (k, ", ".join("(%.2f, %.2f)" % x for x in v)) for k, v in shape.items()),
        "reference_steps_per_fruit": json.dumps(per_fruit),
        "reference_need_ratio": "[%s]" % ", ".join("(%.2f, %.2f)" % x for x in need),
    }
    for key, text in entries.items():
        print('    "%s": %s,' % (key, text))
    if args.write:
        write_entries(entries)
    return 0


def write_entries(entries):
    """Puts the measured entries into the designer's CURVE table, in place."""
    path = os.path.join(ROOT, "tools", "level_designer.py")
    with open(path, encoding="utf-8") as f:
        source = f.read()
    for key, text in entries.items():
        pattern = re.compile(r'"%s": [\[{].*?[\]}],\n' % key, re.S)
        source, found = pattern.subn(lambda _: '"%s": %s,\n' % (key, text), source, count=1)
        if not found:
            print("measure_reference: no %s entry in %s" % (key, path), file=sys.stderr)
            return
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(source)
    print("measure_reference: wrote the entries into %s" % path)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
