#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The exports read back (xml.etree, json) and compared with the table as
ctlword-derive gives it: every field, its bits, what it selects, and each
named value with its name and the report's text; and the trace table's
JSON Schema takes each value's own text and no other. A reversed bit order
or a lost value cannot pass.

usage: exports_test.py [EMULATOR...] DERIVE EXPORTS_DIR
"""
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

IPXACT = "{http://www.accellera.org/XMLSchema/IPXACT/1685-2022}"


def fields_of_svd(root):
    out = []
    for f in root.iter("field"):
        values = {v.findtext("name"): (int(v.findtext("value")), v.findtext("description"))
                  for v in f.iter("enumeratedValue")}
        out.append((f.findtext("name"), int(f.findtext("bitOffset")), int(f.findtext("bitWidth")),
                    f.findtext("description"), values))
    return out


def fields_of_ipxact(root):
    out = []
    for f in root.iter(IPXACT + "field"):
        values = {v.findtext(IPXACT + "name"): (int(v.findtext(IPXACT + "value")), v.findtext(IPXACT + "description"))
                  for v in f.iter(IPXACT + "enumeratedValue")}
        out.append((f.findtext(IPXACT + "name"), int(f.findtext(IPXACT + "bitOffset")),
                    int(f.findtext(IPXACT + "bitWidth")), f.findtext(IPXACT + "description"), values))
    return out


def main():
    derive, exports = sys.argv[1:-1], sys.argv[-1]
    layout = json.loads(subprocess.run([*derive, "layout-json"], capture_output=True, check=True).stdout)
    want = [(f["name"], f["low"], f["width"], f["about"],
             {name: (value, f["texts"][value]) for name, value in f["names"].items()}) for f in layout["fields"]]
    failures = []
    for name, read in (("ctlword.svd", fields_of_svd), ("ctlword.ipxact.xml", fields_of_ipxact)):
        got = read(ET.parse(os.path.join(exports, name)).getroot())
        if got != want:
            failures.append(f"{name}:\n  {got}\nthe table:\n  {want}")
    with open(os.path.join(exports, "trace.schema.json"), encoding="utf-8") as f:
        schema = json.load(f)
    for field in layout["fields"]:
        pairs = [(c["properties"]["value"]["const"], c["properties"]["text"]["const"])
                 for c in schema["$defs"][field["name"]]["oneOf"]]
        if pairs != list(enumerate(field["texts"])):
            failures.append(f"trace.schema.json, {field['name']}: {pairs}")
    if failures:
        print("\n".join(failures))
        return 1
    print(f"ctlword.svd, ctlword.ipxact.xml and trace.schema.json hold the table's {len(want)} fields")
    return 0


if __name__ == "__main__":
    sys.exit(main())
