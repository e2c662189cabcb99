#!/usr/bin/python3
"""The browser build's benchmarks against the native ones, from the JSON that each run wrote
(--benchmark_out): the median times of the straightforward and the fast forms under node, the
native fast form, and the two ratios that matter for the browser. Arguments: node's file, then the
native one."""

import json
import sys


def medians(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    return {r["run_name"]: r["real_time"] for r in runs if r.get("aggregate_name") == "median"}


def main():
    web, native = medians(sys.argv[1]), medians(sys.argv[2])
    print("\n%-20s %14s %14s %14s %14s %14s" % ("median of 5, ms", "browser straight", "browser fast",
                                                  "native fast", "fast / straight", "browser / native"))
    for name in web:
        if "/fast/" not in name or name not in native:
            continue
        straight = web.get(name.replace("/fast/", "/straightforward/"))
        label = name.replace("/fast", "").split("/iterations")[0]
        print("%-20s %14s %14.3f %14.3f %14s %14.2f" % (
            label, "%.3f" % straight if straight else "", web[name], native[name],
            "%.3f" % (web[name] / straight) if straight else "", web[name] / native[name]))


if __name__ == "__main__":
    main()
