#!/usr/bin/python3
"""Prints where the window titled TITLE is in sway's layout, as "id x y width height" (its content,
without borders), then its app id if it has one, or nothing while there is none.
Usage: sway-window.py SWAYSOCK TITLE"""
import json
import subprocess
import sys


def views(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from views(child)


socket, title = sys.argv[1:]
tree = json.loads(subprocess.run(["swaymsg", "-s", socket, "-t", "get_tree"], capture_output=True,
                                 check=True).stdout)
for view in views(tree):
    if view.get("name") == title and view.get("pid"):
        outer, inner = view["rect"], view["window_rect"]
        print(view["id"], outer["x"] + inner["x"], outer["y"] + inner["y"], inner["width"], inner["height"],
              view.get("app_id") or "")
        break
