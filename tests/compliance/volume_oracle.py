"""Independent shadow envelope, from its definition, with shapely (GEOS) and numpy.

Standard input: JSON with the latitude and true north (degrees, north counter-clockwise from
+x), the plane height, the two bands' lit windows [[start, end], [start, end]] in hours, the
deemed boundary ("deemed", x y pairs) and the points ("points", x y pairs), lengths in drawing
units (mm).

The sun is the textbook one on the winter solstice (declination -23.45 degrees, hour angle 15
degrees an hour of true solar time). Band b's line is the boundary of shapely's round-joined
buffer of the deemed boundary by 5 m (b = 0) or 10 m (b = 1), its arcs cut into 64 chords a
quarter circle. At every instant of the band's window (from its start every 10 s, and its end)
the ray from the point along the shadow meets the line first at distance s; the envelope is the
plane plus the least tan(altitude) * s over the instants and the bands.

Prints JSON: {"heights": [...]} in the order of the points.
"""
import json
import math
import sys

import numpy as np
from shapely.geometry import Polygon


def shadow_vectors(case, times):
    phi = math.radians(case["lat"])
    delta = math.radians(-23.45)
    hour = np.radians(15.0 * (times - 12.0))
    east = -math.cos(delta) * np.sin(hour)
    north = math.cos(phi) * math.sin(delta) - math.sin(phi) * math.cos(delta) * np.cos(hour)
    up = math.sin(phi) * math.sin(delta) + math.cos(phi) * math.cos(delta) * np.cos(hour)
    theta = math.radians(case["north"])
    n = (math.cos(theta), math.sin(theta))
    e = (math.sin(theta), -math.cos(theta))
    # Away from the sun, per unit of height.
    se, sn = -east / up, -north / up
    return se * e[0] + sn * n[0], se * e[1] + sn * n[1]


def line_segments(deemed, distance):
    region = Polygon(deemed).buffer(distance, resolution=64)
    rings = [region.exterior] + list(region.interiors)
    starts, ends = [], []
    for ring in rings:
        xy = np.asarray(ring.coords)
        starts.append(xy[:-1])
        ends.append(xy[1:])
    return np.vstack(starts), np.vstack(ends)


def first_crossing(px, py, ux, uy, a, b):
    """Per ray (unit vectors ux, uy from p), the least s >= 0 where it meets a segment a-b."""
    dx = (b[:, 0] - a[:, 0])[None, :]
    dy = (b[:, 1] - a[:, 1])[None, :]
    wx = (a[:, 0] - px)[None, :]
    wy = (a[:, 1] - py)[None, :]
    ux = ux[:, None]
    uy = uy[:, None]
    denominator = ux * dy - uy * dx
    with np.errstate(divide="ignore", invalid="ignore"):
        s = (wx * dy - wy * dx) / denominator
        v = (wx * uy - wy * ux) / denominator
    hit = (np.abs(denominator) > 1e-12) & (s >= 0) & (v >= 0) & (v <= 1)
    s = np.where(hit, s, np.inf)
    return s.min(axis=1)


def main():
    case = json.load(sys.stdin)
    bands = []
    for b, (start, end) in enumerate(case["windows"]):
        times = np.append(np.arange(start, end, 10.0 / 3600.0), end)
        vx, vy = shadow_vectors(case, times)
        length = np.hypot(vx, vy)
        segments = line_segments(case["deemed"], 5000.0 * (b + 1))
        bands.append((vx / length, vy / length, 1.0 / length, segments))
    heights = []
    for px, py in case["points"]:
        best = math.inf
        for ux, uy, k, (a, b) in bands:
            best = min(best, float((k * first_crossing(px, py, ux, uy, a, b)).min()))
        heights.append(case["plane"] + best)
    print(json.dumps({"heights": heights}))


main()
