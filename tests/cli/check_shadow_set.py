"""Independent check of the shadow application set that vorn-batch drew.

usage: check_shadow_set.py RESULT.dxf LINES.tsv HOURLY_LAYER FIRST LAST
       check_shadow_set.py numbers RESULT.dxf SHAPE.tsv HOURLY_LAYER TEXT_HEIGHT

ezdxf reads the drawing and audits it (no error may remain). On VORN_NICHIEI every point of
LINES.tsv (the line-times report) has a circle at its place and the text of its time as H:MM
(minutes truncated) beside it. On HOURLY_LAYER the title 日影形状算定表 stands with the table's
column names, and the hourly outlines are labelled every 30 minutes from FIRST to LAST hours.
With "numbers": every vertex of SHAPE.tsv (the shadow-table report) has its number as a
text on HOURLY_LAYER up and right of its corner, within one text height, and the drawing
passes the audit.
Prints "ok" or the problems found, one per line.
"""
import sys

import ezdxf


def audit(doc):
    auditor = doc.audit()
    return [f"audit: {e.message}" for e in auditor.errors] if auditor.has_errors else []


def check_numbers(path, shape_tsv, layer, height):
    doc = ezdxf.readfile(path)
    problems = audit(doc)
    texts = [(t.dxf.insert.x, t.dxf.insert.y, t.dxf.text)
             for t in doc.modelspace().query(f'TEXT[layer=="{layer}"]')]
    with open(shape_tsv, encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f if line.strip()][1:]
    vertices = {(r[4], float(r[5]), float(r[6])) for r in rows}
    for number, x, y in sorted(vertices):
        if not any(t == number and 0 < tx - x <= height and 0 < ty - y <= height
                   for tx, ty, t in texts):
            problems.append(f"vertex {number} at ({x}, {y}) has no number beside it")
    return problems


def main():
    if sys.argv[1] == "numbers":
        problems = check_numbers(sys.argv[2], sys.argv[3], sys.argv[4], float(sys.argv[5]))
        print("ok" if not problems else "\n".join(problems))
        return
    path, lines_tsv, hourly, first, last = sys.argv[1:6]
    problems = []
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    if auditor.has_errors:
        problems += [f"audit: {e.message}" for e in auditor.errors]
    msp = doc.modelspace()
    with open(lines_tsv, encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    if rows[0] != ["点", "X", "Y", "ライン", "日影時間", "規制時間", "判定"]:
        problems.append(f"line times header {rows[0]}")
    circles = [(c.dxf.center.x, c.dxf.center.y) for c in msp.query('CIRCLE[layer=="VORN_NICHIEI"]')]
    texts = [(t.dxf.insert.x, t.dxf.insert.y, t.dxf.text)
             for t in msp.query('TEXT[layer=="VORN_NICHIEI"]')]
    for row in rows[1:]:
        x, y = float(row[1]), float(row[2])
        h, m, _ = row[4].split(":")
        label = f"{int(h)}:{m}"
        if not any(abs(cx - x) < 0.1 and abs(cy - y) < 0.1 for cx, cy in circles):
            problems.append(f"no mark at point {row[0]} ({x}, {y})")
        if not any(t == label and 0 < tx - x < 1000 and 0 < ty - y < 1000 for tx, ty, t in texts):
            problems.append(f"no time {label} beside point {row[0]}")
    hourly_texts = {t.dxf.text for t in msp.query(f'TEXT[layer=="{hourly}"]')}
    for needed in ["日影形状算定表", "時刻", "方位角", "高度", "影倍率", "影の長さ", "影端X", "影端Y"]:
        if needed not in hourly_texts:
            problems.append(f"no {needed} on {hourly}")
    t = float(first)
    while t <= float(last) + 1e-9:
        label = f"{int(t):02d}:{int(round((t - int(t)) * 60)):02d}"
        if label not in hourly_texts:
            problems.append(f"no hourly label {label}")
        t += 0.5
    print("ok" if not problems else "\n".join(problems))


if __name__ == "__main__":
    main()
