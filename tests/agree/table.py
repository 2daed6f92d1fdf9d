# SPDX-License-Identifier: MIT
"""The table's own reading of a word, from its layout as layout.json gives
it and nothing else (each field's bits, texts and reserved values, the
warnings' rules), and the words every surface is held to it on: every value
of every field, each reserved bit alone, the warning's word and its near
misses, 0, ffffffff and some hundreds drawn at random. The agreement test
and the page's test both read it."""
import random


class Table:
    def __init__(self, layout):
        self.layout = layout
        self.fields = layout["fields"]
        self.by_name = {f["name"]: f for f in self.fields}
        self.reserved_mask = sum(1 << b for b in layout["reserved_bits"])

    def split(self, word):
        return {f["name"]: (word >> f["low"]) & ((1 << f["width"]) - 1) for f in self.fields}

    def texts(self, word):
        return {name: self.by_name[name]["texts"][v] for name, v in self.split(word).items()}

    def warnings(self, word):
        v = self.split(word)
        return [w["text"] for w in self.layout["warnings"]
                if v[w["field"]] == w["value"] and v[w["other"]] != w["other_value"]]

    def reserved_values(self, word):
        return [name for name, v in self.split(word).items() if v in self.by_name[name]["reserved"]]

    def reserved_bits(self, word):
        return [b for b in self.layout["reserved_bits"] if word >> b & 1]

    def reserved_note(self, word):
        """What the reserved values and bits are called, as the surfaces say it."""
        notes = [f"{name} is {self.split(word)[name]}, a reserved value" for name in self.reserved_values(word)]
        bits = self.reserved_bits(word)
        if bits:
            notes.append(f"reserved {'bit' if len(bits) == 1 else 'bits'} {', '.join(map(str, bits))} set")
        return "; ".join(notes)

    def words(self):
        words = {0, 0xFFFFFFFF}
        words |= {v << f["low"] for f in self.fields for v in range(1 << f["width"])}
        words |= {1 << b for b in self.layout["reserved_bits"]}
        for w in self.layout["warnings"]:
            field, other = self.by_name[w["field"]], self.by_name[w["other"]]
            for value in (w["value"], w["value"] ^ 1):
                for other_value in (w["other_value"], w["other_value"] ^ 1, 0):
                    words.add(value << field["low"] | other_value << other["low"])
        rng = random.Random(36)
        words |= {rng.getrandbits(32) for _ in range(300)}
        return sorted(words)
