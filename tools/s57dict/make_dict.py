#!/usr/bin/env python3
"""Writes the embedded object catalogue (resources/vantir.dict) in the DIC format.

Input: the S-57 object-class and attribute tables of the gdal-data package and zh_names.tsv
(the Chinese names, written for this program). Only the IHO S-57 3.1 catalogue proper is taken:
codes below 17000 with a real acronym (the inland and military extensions of those tables are
left out). Run by hand; the output is committed:

    python3 tools/s57dict/make_dict.py [/usr/share/gdal] > resources/vantir.dict
"""
import csv
import os
import struct
import sys

VERSION = 20170405
OBJECT_KIND = {"G": 0, "M": 1, "C": 2, "$": 3}
ATTRIBUTE_SET = {"F": 0, "$": 0, "N": 1, "S": 2}
VALUE_TYPE = {"E": 0, "L": 1, "F": 2, "I": 3, "A": 4, "S": 5}
USAGE_MASK = 9  # used in both the maritime and the inland profile


def text(s):
    b = s.encode("utf-8")
    if len(b) > 0xFFFF:
        raise ValueError("text too long")
    return struct.pack("<H", len(b)) + b


def record(body):
    return struct.pack("<i", len(body)) + body


def read_names(path):
    names = {"O": {}, "A": {}}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            kind, acronym, name = line.split("\t")
            names[kind][acronym] = name
    return names


def rows(path):
    with open(path, encoding="latin-1", newline="") as f:
        for r in csv.DictReader(f):
            code = int(r["Code"])
            acronym = r["Acronym"].strip()
            if code <= 0 or code >= 17000 or len(acronym) != 6 or acronym.startswith("#"):
                continue
            yield code, acronym, r


def main():
    gdal = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/gdal"
    names = read_names(os.path.join(os.path.dirname(os.path.abspath(__file__)), "zh_names.tsv"))
    missing = []

    objects = []
    for code, acronym, r in rows(os.path.join(gdal, "s57objectclasses.csv")):
        zh = names["O"].get(acronym)
        if zh is None:
            missing.append(acronym)
            continue
        body = struct.pack("<iBB", code, OBJECT_KIND[r["Class"]], USAGE_MASK)
        body += text(acronym) + text(r["ObjectClass"].strip())
        body += struct.pack("<H", 1) + text("zh_CN") + text(zh)
        objects.append(record(body))

    attributes = []
    for code, acronym, r in rows(os.path.join(gdal, "s57attributes.csv")):
        zh = names["A"].get(acronym)
        if zh is None:
            missing.append(acronym)
            continue
        body = struct.pack("<iBBB", code, ATTRIBUTE_SET[r["Class"]], VALUE_TYPE[r["Attributetype"]], USAGE_MASK)
        body += text(acronym) + text(r["Attribute"].strip())
        body += struct.pack("<H", 1) + text("zh_CN") + text(zh)
        attributes.append(record(body))

    if missing:
        sys.stderr.write("no Chinese name for: %s\n" % " ".join(missing))
        return 1
    out = b"DIC\0" + struct.pack("<iii", VERSION, len(objects), len(attributes))
    out += b"".join(objects) + b"".join(attributes)
    sys.stdout.buffer.write(out)
    sys.stderr.write("%d object classes, %d attributes, %d bytes\n" % (len(objects), len(attributes), len(out)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
