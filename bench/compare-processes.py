#!/usr/bin/env python3
"""Times two commands with hyperfine in the same run and checks the ratio of their means.

usage: compare-processes.py TARGET_RATIO NAME COMMAND BASELINE_NAME BASELINE_COMMAND [RUNS]

RUNS (200 unless given) is the least number of runs of each; a tenth of it warms up first.
"""
import json
import subprocess
import sys
import tempfile

target, name, command, base_name, base_command = sys.argv[1:6]
runs = int(sys.argv[6]) if len(sys.argv) > 6 else 200
with tempfile.NamedTemporaryFile(suffix=".json") as report:
    subprocess.run(
        ["hyperfine", "--warmup", str(runs // 10), "--min-runs", str(runs), "-N", "--style", "basic",
         "--export-json", report.name, "-n", name, command, "-n", base_name, base_command],
        check=True)
    results = {r["command"]: r for r in json.load(open(report.name))["results"]}
ratio = results[name]["mean"] / results[base_name]["mean"]
ok = ratio <= float(target)
print(f"{name} / {base_name}: {ratio:.2f} (target <= {target}) {'PASS' if ok else 'FAIL'}")
sys.exit(0 if ok else 1)
