#!/usr/bin/env python3
"""Writes the grown-ups' gate's content sources from the tables below: its scene file and its
picture list (the question for every number the gate may ask, written in words, and the number in
digits for its answer buttons). Run it from anywhere after changing a table, and commit what it
writes; `--check` only says whether the files in content/ are what it would write.

    python3 tools/content_tables/parental_gate.py [--check]

The numbers must match ParentalGate::kLowest and kHighest (game/shared/parental_gate.h).
"""

import json
import sys

from write_sources import write_or_check


# --- tables ---------------------------------------------------------------------------------------

LOWEST, HIGHEST = 11, 39

UNITS = ["", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]
TEENS = ["ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen",
         "eighteen", "nineteen"]
TENS = {2: "twenty", 3: "thirty"}

PANEL = (600, 360)
# Where things are in the panel's own space (origin at its bottom left).
TITLE = (300, 318)
QUESTION = (300, 250)
ANSWERS = [(120, 110), (300, 110), (480, 110)]  # children "answer1".."answer3"
CROSS = (566, 326)


def words(n):
    if 10 <= n < 20:
        return TEENS[n - 10]
    tens, units = divmod(n, 10)
    return TENS[tens] + ("-" + UNITS[units] if units else "")


# --- helpers --------------------------------------------------------------------------------------

def sprite(name, picture, position, **extra):
    node = {"kind": "sprite", "name": name, "picture": picture, "position": list(position)}
    node.update(extra)
    return node


def pic(name, size, shape="roundrect", fill=None, label=None, **extra):
    entry = {"name": name, "size": list(size), "shape": shape}
    if fill is not None:
        entry["fill"] = list(fill)
    if label is not None:
        entry["label"] = label
    entry.update(extra)
    return entry


# --- content --------------------------------------------------------------------------------------

def gate_csb():
    sample = 14  # the game puts its own question and numbers in
    panel = sprite("bg", "parentalGate/panel.png", (480, 320), children=[
        sprite("title", "parentalGate/title.png", TITLE),
        sprite("question", f"parentalGate/ask{sample}.png", QUESTION),
        *[sprite(f"answer{i + 1}", f"parentalGate/number{sample + i}.png", at)
          for i, at in enumerate(ANSWERS)],
        sprite("cross", "parentalGate/cross.png", CROSS),
    ])
    root = {"name": "parentalGate", "size": [960, 640], "children": [
        sprite("shade", "parentalGate/shade.png", (480, 320)),
        panel,
    ]}
    # The panel pops in over a fifth of a second.
    timeline = {"length": 12, "animations": [{"name": "gateIn", "start": 0, "end": 12}],
                "tracks": [{"node": "bg", "property": "scale", "keyframes": [
                    {"frame": 0, "value": 0.8}, {"frame": 12, "value": 1}]}]}
    return {"format": "nursery-scene", "version": 1, "root": root, "timeline": timeline}


def pictures():
    entries = [
        pic("parentalGate/shade.png", (960, 640), "rect", (20, 20, 40, 170), "",
            note="Dims the scene under the gate; it is not a button."),
        pic("parentalGate/panel.png", PANEL, fill=(245, 240, 225), label="",
            note="The gate's panel; its children sit in its 600x360 space."),
        pic("parentalGate/title.png", (440, 44), fill=(225, 215, 245), label="For grown-ups",
            words="grown-ups"),
        pic("parentalGate/cross.png", (64, 64), "circle", (200, 200, 210), "X"),
    ]
    entries += [pic(f"parentalGate/ask{n}.png", (540, 56), fill=(255, 252, 240),
                    label=f"Tap the number {words(n)}", words="grown-ups") for n in range(LOWEST, HIGHEST + 1)]
    entries.append({"pattern": "parentalGate/number{n}.png", "from": LOWEST, "to": HIGHEST,
                    "size": [140, 110], "shape": "roundrect", "fill": [170, 210, 245],
                    "label": "{n}", "words": "grown-ups",
                    "note": "the answer buttons, in digits"})
    return entries


def outputs():
    return {
        "scenes/parentalGate.csb": json.dumps(gate_csb(), indent=1) + "\n",
        "pictures/parentalGate.json": json.dumps(pictures(), indent=1) + "\n",
    }


def main():
    return write_or_check(outputs())


if __name__ == "__main__":
    sys.exit(main())
