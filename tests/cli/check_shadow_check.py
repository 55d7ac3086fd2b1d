"""Independent check of what vorn-batch shadow-check wrote.

usage: check_shadow_check.py RESULT.dxf REPORT.json X0 Y0 X1 Y1

Reads the drawing with ezdxf and audits it (no errors allowed); the report must hold exactly
the keys of the check's JSON, in their order. The deemed boundary (the closed polyline of
colour 7 on VORN_NICHIEI) must be the rectangle X0 Y0 X1 Y1 within 1 mm; the verdict text
drawn must match the report's verdict, and overreaching regions must be hatched on
VORN_NICHIEI_NG exactly when the report has an overreach. A report with "method": "exact"
(after the verdict) must have the text of the traced method drawn, and the closed outlines on
VORN_NICHIEI_NG (outer ones counter-clockwise, holes clockwise) must enclose the report's total
overreach area within 0.01 m2. Prints "ok" or the problems found.
"""
import json
import sys

import ezdxf

TOP_KEYS = ["verdict", "plane_m", "period", "limits_h", "lines"]
LINE_KEYS = ["distance_m", "limit_h", "longest_h", "at", "verdict", "overreach_m2",
             "overreach_depth_m"]


def main():
    result, report_path = sys.argv[1], sys.argv[2]
    x0, y0, x1, y1 = (float(v) for v in sys.argv[3:7])
    problems = []
    doc = ezdxf.readfile(result)
    auditor = doc.audit()
    for error in auditor.errors:
        problems.append("audit: " + str(error.message))
    with open(report_path, encoding="utf-8") as f:
        report = json.load(f)
    exact = report.get("method") == "exact"
    keys = TOP_KEYS[:1] + ["method"] + TOP_KEYS[1:] if exact else TOP_KEYS
    if list(report) != keys:
        problems.append("report keys " + repr(list(report)))
    for line in report.get("lines", []):
        if list(line) != LINE_KEYS:
            problems.append("line keys " + repr(list(line)))
    if [line["distance_m"] for line in report["lines"]] != [5, 10]:
        problems.append("line distances")
    both = all(line["verdict"] == "OK" for line in report["lines"])
    if (report["verdict"] == "OK") != both:
        problems.append("overall verdict does not follow the lines'")
    for line in report["lines"]:
        if (line["verdict"] == "OK") != (line["longest_h"] < line["limit_h"]):
            problems.append("line verdict does not follow its longest duration")

    msp = doc.modelspace()
    boundaries = [e for e in msp.query('POLYLINE[layer=="VORN_NICHIEI"]') if e.dxf.color == 7]
    if len(boundaries) != 1:
        problems.append("%d deemed boundaries" % len(boundaries))
    else:
        points = sorted((round(v.dxf.location.x, 3), round(v.dxf.location.y, 3))
                        for v in boundaries[0].vertices)
        expected = sorted([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])
        if len(points) != 4 or any(abs(a - b) > 1.0 for p, q in zip(points, expected)
                                   for a, b in zip(p, q)):
            problems.append("deemed boundary " + repr(points))
    texts = [e.dxf.text for e in msp.query('TEXT[layer=="VORN_NICHIEI"]')]
    verdict = "判定 : " + ("適合" if report["verdict"] == "OK" else "不適合")
    if verdict not in texts:
        problems.append("no text " + verdict + " among " + repr(texts))
    hatched = len(msp.query('LINE[layer=="VORN_NICHIEI_NG"]')) > 0
    overreach = any(line["overreach_m2"] > 0 for line in report["lines"])
    if hatched != overreach:
        problems.append("hatching %s, overreach %s" % (hatched, overreach))
    if exact:
        if "等時間線 : 追跡法（10mm以内）" not in texts:
            problems.append("no text of the traced method among " + repr(texts))
        drawn = 0.0
        for outline in msp.query('POLYLINE[layer=="VORN_NICHIEI_NG"]'):
            pts = [(v.dxf.location.x, v.dxf.location.y) for v in outline.vertices]
            drawn += 0.5 * sum(pts[i - 1][0] * pts[i][1] - pts[i][0] * pts[i - 1][1]
                               for i in range(len(pts)))
        reported = sum(line["overreach_m2"] for line in report["lines"])
        # Both lines' regions are drawn, the 10 m line's inside the 5 m line's.
        if abs(drawn / 1e6 - reported) > 0.01 + 1e-6 * reported:
            problems.append("outlines enclose %.3f m2, the report says %.3f" % (drawn / 1e6, reported))
    print("\n".join(problems) if problems else "ok")


main()
