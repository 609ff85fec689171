#!/usr/bin/env python3
"""Times one command several times and prints its median as one JSON line.

  measure.py --runs 5 [--stdin TEXT] [--remove FILE] [--cwd DIR] -- CMD ARGS...

Before every run FILE is deleted (the program asks before overwriting an
output). Each run is timed by the wall clock; its peak resident memory comes
from /usr/bin/time -f %M (a child of this script would report the script's
own size, which the kernel carries over the exec), as does the processor
time (user + system, cpu_s, the median over the runs). Output keys: median_s, min_s, max_s,
cpu_s, maxrss_kib (the largest over the runs), runs, status (of the last run).
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(cmd, stdin_bytes, cwd):
    with tempfile.NamedTemporaryFile("r") as rss_file:
        timed = ["/usr/bin/time", "-f", "%M %U %S", "-o", rss_file.name] + cmd
        start = time.perf_counter()
        proc = subprocess.run(timed, cwd=cwd, input=stdin_bytes, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, check=False)
        elapsed = time.perf_counter() - start
        fields = rss_file.read().split()
    try:
        maxrss, cpu = int(fields[-3]), float(fields[-2]) + float(fields[-1])
    except (IndexError, ValueError):
        maxrss, cpu = 0, elapsed
    return elapsed, maxrss, cpu, proc.returncode, proc.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--stdin", default="", help="text for standard input (\\n escapes)")
    parser.add_argument("--remove", help="file deleted before every run")
    parser.add_argument("--cwd")
    parser.add_argument("cmd", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    cmd = args.cmd[1:] if args.cmd and args.cmd[0] == "--" else args.cmd
    stdin_bytes = args.stdin.encode().decode("unicode_escape").encode()
    times, rss, cpus, status = [], [], [], 0
    for _ in range(args.runs):
        if args.remove and os.path.exists(args.remove):
            os.remove(args.remove)
        elapsed, maxrss, cpu, status, err = run_once(cmd, stdin_bytes, args.cwd)
        if status != 0:
            sys.stderr.write("measure.py: %s ended with %d: %s\n" % (cmd, status, err.decode()))
        times.append(elapsed)
        rss.append(maxrss)
        cpus.append(cpu)
    print(json.dumps({"median_s": statistics.median(times), "min_s": min(times),
                      "max_s": max(times), "cpu_s": statistics.median(cpus),
                      "maxrss_kib": max(rss), "runs": args.runs,
                      "status": status}))


if __name__ == "__main__":
    main()
