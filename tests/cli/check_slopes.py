"""Independent check of what vorn-batch slopes wrote.

usage: check_slopes.py RESULT.dxf REPORT.json SLOPES ROAD_LINE_Y [MARGIN]

Reads the drawing with ezdxf and audits it (no errors allowed). The report must hold exactly
the keys of the slope check's JSON, in their order, with a check for every slope of SLOPES
(comma-separated, e.g. road,adjacent,north); each point's verdict follows its sky factors and
MARGIN, the closest is one of the points, a check is met when it fits or every point passes, and
a slope with points has its conforming building (sloped or vertical edges) and a circle and name
per point on its VORN_TEKIGOU layer (numbered by the 令132条 region where the road check has one). Every failing check must have its overreach marked on its layer with a "+N.NNm" text
of its overreach, a fitting one nothing there; the verdict drawn per slope must follow the
report; each check with points has its verdict table titled by slope and region; a 適用距離 line of colour 3 on VORN_SHASEN must run at y = ROAD_LINE_Y. Prints "ok" or
the problems found.
"""
import json
import sys

import ezdxf

TOP_KEYS = ["zone", "far_percent", "far_applied_percent", "verdict", "probes", "checks"]
PROBE_KEYS = ["x", "y", "road_m", "adjacent_m", "north_m", "absolute_m", "limit_m"]
CHECK_KEYS = ["slope", "region", "fits", "overreach_m", "verdict", "closest", "points"]
POINT_KEYS = ["name", "x", "y", "z_m", "planned", "conforming", "verdict"]
MARGIN = float(sys.argv[5]) if len(sys.argv) > 5 else 0.0
LAYERS = {"road": "VORN_SHASEN_DOURO", "adjacent": "VORN_SHASEN_RINCHI",
          "north": "VORN_SHASEN_KITA"}
TEKIGOU = {"road": "VORN_TEKIGOU_DOURO", "adjacent": "VORN_TEKIGOU_RINCHI",
           "north": "VORN_TEKIGOU_KITA"}
CAPTIONS = {"road": "道路斜線", "adjacent": "隣地斜線", "north": "北側斜線"}


def main():
    result, report_path, slopes, line_y = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
    problems = []
    doc = ezdxf.readfile(result)
    for error in doc.audit().errors:
        problems.append("audit: " + str(error.message))
    with open(report_path, encoding="utf-8") as f:
        report = json.load(f)
    if list(report) != TOP_KEYS:
        problems.append("report keys " + repr(list(report)))
    for probe in report.get("probes", []):
        if list(probe) != PROBE_KEYS:
            problems.append("probe keys " + repr(list(probe)))
        limits = [probe[k] for k in PROBE_KEYS[2:6] if probe[k] is not None]
        if (min(limits) if limits else None) != probe["limit_m"]:
            problems.append("limit_m is not the lowest of the probe's limits")
    checks = report.get("checks", [])
    for check in checks:
        if list(check) != CHECK_KEYS:
            problems.append("check keys " + repr(list(check)))
        points = check["points"]
        for point in points:
            if list(point) != POINT_KEYS:
                problems.append("point keys " + repr(list(point)))
            ok = (point["planned"] is not None and point["conforming"] is not None
                  and point["planned"] >= point["conforming"] + MARGIN - 1e-9)
            if (point["verdict"] == "適合") != ok:
                problems.append("point %s: verdict %s" % (point["name"], point["verdict"]))
        if points and check["closest"] not in [p["name"] for p in points]:
            problems.append("closest %r is no point" % check["closest"])
        if not points and check["closest"] is not None:
            problems.append("closest without points")
        by_sky = bool(points) and all(p["verdict"] == "適合" for p in points)
        if check["fits"] != (check["overreach_m"] == 0):
            problems.append("fits does not follow the overreach")
        if (check["verdict"] == "適合") != (check["fits"] or by_sky):
            problems.append("check verdict follows neither the overreach nor the sky factors")
    if sorted({c["slope"] for c in checks}) != sorted(slopes.split(",")):
        problems.append("slopes checked " + repr([c["slope"] for c in checks]))
    all_met = all(c["verdict"] == "適合" for c in checks)
    if report["verdict"] == "適合" and not all_met:
        problems.append("overall verdict 適合 with a failing check")

    msp = doc.modelspace()
    texts = [t.dxf.text for t in msp.query("TEXT")]
    for slope, layer in LAYERS.items():
        mine = [c for c in checks if c["slope"] == slope]
        marks = msp.query('*[layer=="%s"]' % layer)
        failing = [c for c in mine if not c["fits"]]
        if bool(failing) != bool(len(marks)):
            problems.append("%s: %d marks for %d failing checks" % (slope, len(marks), len(failing)))
        labels = {t.dxf.text for t in marks if t.dxftype() == "TEXT"}
        for c in failing:
            if "+%.2fm" % c["overreach_m"] not in labels:
                problems.append("%s: no label of the overreach %.2f" % (slope, c["overreach_m"]))
        if mine:
            verdict = "判定 " + ("適合" if all(c["verdict"] == "適合" for c in mine) else "不適合")
            block = [t for t in texts if t.startswith(CAPTIONS[slope])]
            if not block:
                problems.append("%s: no text block" % slope)
            start = texts.index(block[0]) if block else 0
            following = [t for t in texts[start:] if t.startswith("判定 ")]
            if not following or following[0] != verdict:
                problems.append("%s: drawn verdict %r" % (slope, following[:1]))
    for slope, base in TEKIGOU.items():
        for c in [c for c in checks if c["slope"] == slope and c["points"]]:
            # A road check of a 令132条 region has its building on the layer numbered by the
            # region; the others have one building each.
            layer = base + c["region"].rstrip("項")
            edges = msp.query('LINE[layer=="%s"]' % layer)
            if not any(abs(e.dxf.start.z - e.dxf.end.z) > 1 for e in edges):
                problems.append("%s: no sloped or vertical edges on %s" % (slope, layer))
            names = {t.dxf.text for t in msp.query('TEXT[layer=="%s"]' % layer)}
            circles = msp.query('CIRCLE[layer=="%s"]' % layer)
            if {p["name"] for p in c["points"]} - names or len(circles) != len(c["points"]):
                problems.append("%s: the points are not all marked on %s" % (slope, layer))
    # Each check with points has its verdict table on VORN_SHASEN: the title, then the table's
    # own verdict line; the tables stand in the order of the checks.
    shasen = [t.dxf.text for t in msp.query('TEXT[layer=="VORN_SHASEN"]')]
    titles = [t for t in shasen if t.startswith("天空率 ") and "近接点" not in t
              and not t.startswith("天空率 適合") and not t.startswith("天空率 不適合")]
    verdicts = [t for t in shasen if t.startswith("天空率判定 ")]
    expected = []
    for c in checks:
        if c["points"]:
            region = "（令132条%s）" % c["region"] if c["region"] else ""
            expected.append(("天空率 " + CAPTIONS[c["slope"]] + region,
                             "天空率判定 %s (余裕 %.3f)" % (
                                 "OK" if all(p["verdict"] == "適合" for p in c["points"]) else "NG",
                                 MARGIN)))
    if [e[0] for e in expected] != titles or [e[1] for e in expected] != verdicts:
        problems.append("verdict tables %r %r, expected %r" % (titles, verdicts, expected))
    lines = [e for e in msp.query('LINE[layer=="VORN_SHASEN"]') if e.dxf.color == 3]
    if not any(abs(e.dxf.start.y - float(line_y)) < 1 and abs(e.dxf.end.y - float(line_y)) < 1
               for e in lines):
        problems.append("no 適用距離 line at y = " + line_y)
    print("ok" if not problems else "\n".join(problems))


if __name__ == "__main__":
    main()
