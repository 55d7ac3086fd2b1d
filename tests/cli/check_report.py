#!/usr/bin/python3
"""Checks a study report of vorn-batch (--html) independently of Vorn.

page REPORT.html TITLES [CAPTION=FILE.tsv ...]
    The page is valid HTML (html5lib's strict parser accepts it), refers to nothing outside
    itself (no scripts, no linked or embedded files, no url() or @import in its styles, no
    links but to its own fragments), its sheets carry the titles TITLES (separated by "|") in
    that order, each with a figure holding a north arrow marked 北, a scale bar marked 縮尺 and a
    legend 凡例 where a figure is drawn, and each table named CAPTION holds exactly the
    non-empty cells of FILE.tsv (the grid's copy as --report writes it), row by row. With
    CAPTION=FILE.json the table holds the numbers and verdicts of the JSON a check wrote:
    shadow-check's --report (a row per line, then the overall 適合/不適合) or sky's --verdict (a
    row per point; or, for a table of 項目/値, the overall verdict, margin and closest point),
    and exactly its NG cells are marked failed (class "ng").

print REPORT.html FOLDER TITLES PAGES CHROMIUM
    Headless Chromium prints the page to FOLDER/report.pdf and takes FOLDER/report.png: the PDF
    has PAGES pages (PAGES+: at least that many, for tables that run on) of A3 landscape, its text (pdftotext) holds every title, and the picture
    is not blank.

Prints "ok" or the problems.
"""

import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

import json
import math

import html5lib

XHTML = "{http://www.w3.org/1999/xhtml}"
SVG = "{http://www.w3.org/2000/svg}"
# Elements that load or run something from elsewhere.
FETCHING = {"script", "link", "iframe", "img", "object", "embed", "video", "audio", "source",
            "track", "image", "use", "frame", "base", "form", "input"}


def local_name(tag):
    return tag.split("}")[-1] if isinstance(tag, str) else ""


def text_of(element):
    return "".join(element.itertext()).strip()


def external_references(root):
    problems = []
    for e in root.iter():
        name = local_name(e.tag)
        if name in FETCHING:
            problems.append(f"<{name}> element")
        for attribute, value in e.attrib.items():
            attr = local_name(attribute)
            if attr in ("src", "href", "srcset", "data", "action", "poster", "background"):
                if not value.startswith("#"):
                    problems.append(f"<{name} {attr}={value!r}>")
            if attr.startswith("on"):
                problems.append(f"<{name} {attr}> handler")
            if attr == "style" and re.search(r"url\(|@import", value, re.I):
                problems.append(f"<{name} style> loads {value!r}")
        if name == "style" and re.search(r"url\(|@import", e.text or "", re.I):
            problems.append("<style> loads a file")
        if name == "meta" and e.get("http-equiv", "").lower() == "refresh":
            problems.append("<meta http-equiv=refresh>")
    return problems


def tsv_rows(path):
    with open(path, encoding="utf-8", newline="") as f:
        lines = [line.rstrip("\r\n") for line in f if line.strip("\r\n")]
    return [[c.strip() for c in line.split("\t")] for line in lines]


def table_rows(table):
    rows = []
    for tr in table.iter(XHTML + "tr"):
        rows.append([text_of(c) for c in tr if local_name(c.tag) in ("td", "th")])
    return rows


def cells_of(table):
    """Rows of (text, marked as failed) below the header."""
    rows = []
    for tr in list(table.iter(XHTML + "tr"))[1:]:
        rows.append([(text_of(c), "ng" in c.get("class", "").split())
                     for c in tr if local_name(c.tag) in ("td", "th")])
    return rows


def same_number(text, value):
    try:
        return value is not None and math.isclose(float(text), value, rel_tol=0, abs_tol=1e-9)
    except ValueError:
        return False


def verdict_problems(where, cell, verdict, words=("OK", "NG")):
    text, marked = cell
    expected = words[0] if verdict == "OK" else words[1]
    problems = [] if text == expected else [f"{where}: verdict {text!r} != {expected!r}"]
    if marked != (verdict == "NG"):
        problems.append(f"{where}: verdict {text!r} marked failed: {marked}")
    return problems


def compare_shadow_check(caption, rows, report):
    if len(rows) != len(report["lines"]) + 1:
        return [f"table {caption}: {len(rows)} rows for {len(report['lines'])} lines"]
    problems = []
    for row, line in zip(rows, report["lines"]):
        where = f"table {caption}, {row[0][0]}"
        distance = re.match(r"[\d.]+", row[0][0])
        x, _, y = row[3][0].partition(",")
        expected = [(distance.group(0) if distance else "", line["distance_m"]),
                    (row[1][0], line["limit_h"]), (row[2][0], line["longest_h"]),
                    (x, line["at"][0]), (y, line["at"][1]), (row[4][0], line["overreach_m2"]),
                    (row[5][0], line["overreach_depth_m"])]
        problems += [f"{where}: {text!r} != {value}" for text, value in expected
                     if not same_number(text, value)]
        problems += verdict_problems(where, row[6], line["verdict"])
    overall = rows[-1]
    if overall[0][0] != "総合判定":
        problems.append(f"table {caption}: last row {overall[0][0]!r} is not the overall verdict")
    return problems + verdict_problems(f"table {caption}, overall", overall[-1],
                                       report["verdict"], ("適合", "不適合"))


def compare_sky_verdict(caption, header, rows, verdict):
    where = f"table {caption}"
    if header[:2] == ["項目", "値"]:
        values = {row[0][0]: row[1] for row in rows}
        problems = verdict_problems(where, values.get("判定", ("", False)), verdict["verdict"])
        if not same_number(values.get("余裕（%）", ("",))[0], verdict["margin"]):
            problems.append(f"{where}: margin {values.get('余裕（%）')} != {verdict['margin']}")
        closest = values.get("最小差の測定点", ("",))[0]
        if not closest.startswith(f"{verdict['closest']}（"):
            problems.append(f"{where}: closest {closest!r} is not {verdict['closest']}")
        return problems
    if len(rows) != len(verdict["points"]):
        return [f"{where}: {len(rows)} rows for {len(verdict['points'])} points"]
    problems = []
    for row, point in zip(rows, verdict["points"]):
        at = f"{where}, {point['name']}"
        if row[0][0] != point["name"]:
            problems.append(f"{at}: name {row[0][0]!r}")
        for cell, key in zip(row[1:6], ("x", "y", "plane_m", "planned", "conforming")):
            if point[key] is None and cell[0] == "—":
                continue
            if not same_number(cell[0], point[key]):
                problems.append(f"{at}: {key} {cell[0]!r} != {point[key]}")
        problems += verdict_problems(at, row[6], point["verdict"])
    return problems


def compare_json(caption, table, path):
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    rows = cells_of(table)
    if "lines" in report:
        return compare_shadow_check(caption, rows, report)
    return compare_sky_verdict(caption, table_rows(table)[0], rows, report)


def compare_table(caption, table, tsv):
    """The rows hold the same non-empty cells (the grid's unused rows aside); the header may
    leave out columns empty in every row."""
    expected = [cells for cells in ([c for c in row if c] for row in tsv_rows(tsv)) if cells]
    got = [cells for cells in ([c for c in row if c] for row in table_rows(table)) if cells]
    if not got or not expected or got[1:] != expected[1:]:
        return [f"table {caption}: {got} != {expected}"]
    remaining = iter(expected[0])
    if not all(h in remaining for h in got[0]):
        return [f"table {caption}: header {got[0]} is not drawn from {expected[0]}"]
    return []


def check_page(path, titles, tables):
    with open(path, "rb") as f:
        data = f.read()
    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=True)
    try:
        root = parser.parse(data)
    except Exception as e:  # the strict parser raises on the first parse error
        return [f"not valid HTML: {e!r}"]
    problems = external_references(root)
    sheets = [s for s in root.iter(XHTML + "section") if "sheet" in s.get("class", "")]
    found = [text_of(next(s.iter(XHTML + "h2"))) for s in sheets]
    if found != titles:
        problems.append(f"sheet titles {found} != {titles}")
    for s in sheets:
        svg = next(s.iter(SVG + "svg"), None)
        if svg is None:
            continue
        texts = [text_of(t) for t in svg.iter(SVG + "text")]
        if "北" not in texts:
            problems.append("a figure without 北")
        if not any(t.startswith("縮尺 1/") for t in texts):
            problems.append("a figure without 縮尺")
        if not any(text_of(h) == "凡例" for h in s.iter(XHTML + "h3")):
            problems.append("a figure without 凡例")
    captions = {}
    for t in root.iter(XHTML + "table"):
        caption = next(t.iter(XHTML + "caption"), None)
        if caption is not None:
            captions.setdefault(text_of(caption), t)
    for caption, tsv in tables:
        if caption not in captions:
            problems.append(f"no table {caption}")
        elif tsv.endswith(".json"):
            problems += compare_json(caption, captions[caption], tsv)
        else:
            problems += compare_table(caption, captions[caption], tsv)
    return problems


def png_pixels(path):
    """(width, height, rows of RGB(A) bytes) of an 8-bit truecolour PNG, unfiltered here."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour = header[:4]
    assert depth == 8 and colour in (2, 6), f"PNG depth {depth} colour type {colour}"
    channels = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(idat), width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                near = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + near) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def check_picture(path):
    width, height, channels, rows = png_pixels(path)
    colours, dark = set(), 0
    for row in rows[::4]:
        for x in range(0, width * channels, channels * 4):
            pixel = row[x:x + 3]
            colours.add(pixel)
            dark += max(pixel) < 96
    if len(colours) < 16 or dark < 50:
        return [f"the picture looks blank: {len(colours)} colours, {dark} dark samples"]
    return []


def run(command, timeout=120):
    return subprocess.run(command, capture_output=True, text=True, timeout=timeout, check=False)


def check_print(path, folder, titles, pages, chromium):
    url = "file://" + os.path.abspath(path)
    pdf, png = os.path.join(folder, "report.pdf"), os.path.join(folder, "report.png")
    with tempfile.TemporaryDirectory() as profile:
        common = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                  "--user-data-dir=" + profile, "--hide-scrollbars"]
        run(common + ["--no-pdf-header-footer", "--print-to-pdf=" + pdf, url])
        # One A3 landscape sheet at 96 pixels to the inch, with the page's own margin.
        run(common + ["--window-size=1680,1200", "--screenshot=" + png, url])
    problems = []
    if not os.path.exists(pdf) or not os.path.exists(png):
        return ["Chromium wrote no PDF or no picture"]
    info = run(["pdfinfo", pdf]).stdout
    count = re.search(r"Pages:\s+(\d+)", info)
    at_least = pages.endswith("+")
    wanted = int(pages.rstrip("+"))
    if not count or (int(count.group(1)) < wanted if at_least else int(count.group(1)) != wanted):
        problems.append(f"{count.group(1) if count else '?'} pages, expected {pages}")
    size = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", info)
    # A3 landscape: 420 mm x 297 mm in points.
    if not size or abs(float(size.group(1)) - 1190.55) > 2 or abs(float(size.group(2)) - 841.89) > 2:
        problems.append(f"page size {size.group(0) if size else '?'} is not A3 landscape")
    text = run(["pdftotext", "-layout", pdf, "-"]).stdout
    for title in titles:
        if title not in text:
            problems.append(f"the PDF's text lacks {title}")
    return problems + check_picture(png)


def main():
    if sys.argv[1] == "page":
        tables = [tuple(a.split("=", 1)) for a in sys.argv[4:]]
        problems = check_page(sys.argv[2], sys.argv[3].split("|"), tables)
    else:
        problems = check_print(sys.argv[2], sys.argv[3], sys.argv[4].split("|"), sys.argv[5],
                               sys.argv[6])
    print("ok" if not problems else "\n".join(problems))


if __name__ == "__main__":
    main()
