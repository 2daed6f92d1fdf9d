# SPDX-License-Identifier: MIT
"""The exports read back by each format's own reader (xml.etree, json) and
held to the layout (layout-json, itself held to the tool by test_layout):
every field, its bits, what it selects, and each named value with its name
and the report's text; the trace table's JSON Schema takes each value's
own text and no other. A reversed bit order or a lost value cannot pass."""
import json
import os
import xml.etree.ElementTree as ET

import pytest

IPXACT = "{http://www.accellera.org/XMLSchema/IPXACT/1685-2022}"


def fields_of(root, ns):
    out = []
    for f in root.iter(ns + "field"):
        values = {v.findtext(ns + "name"): (int(v.findtext(ns + "value")), v.findtext(ns + "description"))
                  for v in f.iter(ns + "enumeratedValue")}
        out.append((f.findtext(ns + "name"), int(f.findtext(ns + "bitOffset")), int(f.findtext(ns + "bitWidth")),
                    f.findtext(ns + "description"), values))
    return out


@pytest.mark.parametrize("name, ns", [("ctlword.svd", ""), ("ctlword.ipxact.xml", IPXACT)])
def test_register_export_holds_the_layout(layout, exports, name, ns):
    want = [(f["name"], f["low"], f["width"], f["about"],
             {n: (value, f["texts"][value]) for n, value in f["names"].items()}) for f in layout["fields"]]
    assert fields_of(ET.parse(os.path.join(exports, name)).getroot(), ns) == want


def test_schema_takes_each_value_with_its_own_text(layout, exports):
    with open(os.path.join(exports, "trace.schema.json"), encoding="utf-8") as f:
        schema = json.load(f)
    names = [f["name"] for f in layout["fields"]]
    assert schema["properties"]["changed"]["items"]["enum"] == names
    for field in layout["fields"]:
        assert schema["properties"][field["name"]] == {"$ref": "#/$defs/" + field["name"]}
        pairs = [(c["properties"]["value"]["const"], c["properties"]["text"]["const"])
                 for c in schema["$defs"][field["name"]]["oneOf"]]
        assert pairs == list(enumerate(field["texts"])), field["name"]
