"""Independent check of what vorn-batch volume wrote.

usage: check_volume.py RESULT.dxf REPORT.json

Reads the drawing with ezdxf and audits it (no errors allowed); the report must hold exactly
the volume's keys in their order, each probe exactly its keys. Every contour on VORN_GYAKU is a
polyline at a whole number of metres with a label of that height in metres; the wire cage on
VORN_GYAKU_3D is 3D lines, none above the report's highest point, the highest reached; the text
block names the volume and the highest point as the report does. Prints "ok" or the problems
found.
"""
import json
import sys

import ezdxf

TOP_KEYS = ["plane_m", "period", "limits_h", "windows", "volume_m3", "highest_m", "probes"]
PROBE_KEYS = ["x", "y", "shadow_m", "road_m", "adjacent_m", "north_m", "absolute_m", "limit_m"]


def main():
    doc = ezdxf.readfile(sys.argv[1])
    with open(sys.argv[2], encoding="utf-8") as f:
        report = json.load(f)
    problems = ["audit: " + str(e.message) for e in doc.audit().errors]
    if list(report) != TOP_KEYS:
        problems.append("report keys %s" % list(report))
    for probe in report.get("probes", []):
        if list(probe) != PROBE_KEYS:
            problems.append("probe keys %s" % list(probe))
    msp = doc.modelspace()
    levels = set()
    for pl in msp.query('POLYLINE[layer=="VORN_GYAKU"]'):
        z = pl.dxf.elevation[2] if hasattr(pl.dxf.elevation, "__len__") else pl.dxf.elevation
        if abs(z / 1000.0 - round(z / 1000.0)) > 1e-9:
            problems.append("contour at %r mm" % z)
        levels.add(round(z / 1000.0))
    labels = {t.dxf.text for t in msp.query('TEXT[layer=="VORN_GYAKU"]')}
    for level in levels:
        if "%dm" % level not in labels:
            problems.append("no label for the %d m contour" % level)
    if not levels:
        problems.append("no contours")
    tops = [max(line.dxf.start[2], line.dxf.end[2]) for line in msp.query('LINE[layer=="VORN_GYAKU_3D"]')]
    if not tops:
        problems.append("no cage")
    elif max(tops) > report["highest_m"] * 1000.0 + 1.0:
        problems.append("cage above the highest point: %r" % max(tops))
    elif max(tops) < report["highest_m"] * 1000.0 - 300.0:
        problems.append("cage far below the highest point: %r" % max(tops))
    # The block's figures are rounded from the same values the report rounds to 3 decimals.
    drawn = {}
    for label in labels:
        for name in ("体積 : ", "最高点 : "):
            if label.startswith(name):
                drawn[name] = float(label[len(name):].split("m")[0])
    for name, value, step in (("体積 : ", report["volume_m3"], 0.051),
                              ("最高点 : ", report["highest_m"], 0.0051)):
        if name not in drawn or abs(drawn[name] - value) > step:
            problems.append("text %r%s against %r" % (name, drawn.get(name), value))
    print("ok" if not problems else "\n".join(problems))


main()
