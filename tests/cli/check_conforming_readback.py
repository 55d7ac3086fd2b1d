"""The conforming building read back by the building pick gives the slope check's sky factors.

usage: check_conforming_readback.py SLOPES.json VERDICT.json SLOPE

SLOPES.json is the report of vorn-batch slopes; VERDICT.json the verdict of vorn-batch sky run
on its drawing with the slope's VORN_TEKIGOU layer as both the points layer and the conforming
building. Every point of the slope's check must come back by name, at the same place and plane,
with the same conforming sky factor. Prints "ok" or the differences.
"""
import json
import sys


def main():
    slopes_path, verdict_path, slope = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(slopes_path, encoding="utf-8") as f:
        slopes = json.load(f)
    with open(verdict_path, encoding="utf-8") as f:
        verdict = json.load(f)
    mine = [p for c in slopes["checks"] if c["slope"] == slope for p in c["points"]]
    read = {p["name"]: p for p in verdict["points"]}
    problems = []
    if not mine:
        problems.append("no points of " + slope)
    if len(read) != len(mine):
        problems.append("%d points read back for %d" % (len(read), len(mine)))
    for p in mine:
        q = read.get(p["name"])
        if q is None:
            problems.append("%s not read back" % p["name"])
            continue
        if abs(q["x"] - p["x"]) > 0.01 or abs(q["y"] - p["y"]) > 0.01:
            problems.append("%s read back elsewhere" % p["name"])
        if abs(q["plane_m"] - p["z_m"]) > 1e-6:
            problems.append("%s on the plane %s, not %s" % (p["name"], q["plane_m"], p["z_m"]))
        if q["conforming"] != p["conforming"]:
            problems.append("%s: %s read back, %s checked" % (p["name"], q["conforming"],
                                                             p["conforming"]))
    print("ok" if not problems else "\n".join(problems))


if __name__ == "__main__":
    main()
