#!/usr/bin/env python3
"""Writes the play room's content sources from the tables below: its scene files, its picture
list and its sound list (26 letters, their pictures, line drawings and spoken names; the puzzle
pictures; the colouring grid). Run it from anywhere after changing a table, and commit what it
writes; `--check` only says whether the files in content/ are what it would write.

    python3 tools/content_tables/play_time.py [--check]
"""

import json
import sys

from write_sources import write_or_check


# --- tables ---------------------------------------------------------------------------------------

# Letter k + 1 (1..26): its picture and the word said with it.
WORDS = [
    "Apple", "Ball", "Cat", "Dog", "Egg", "Fish", "Grapes", "Hat", "Ice cream", "Juice", "Kite",
    "Lion", "Moon", "Nest", "Orange", "Pig", "Queen", "Rabbit", "Sun", "Tree", "Umbrella", "Van",
    "Watch", "Xylophone", "Yo-yo", "Zebra",
]
LETTERS = [chr(ord("A") + k) for k in range(26)]

# The four puzzle pictures; each is put together in three stages of four pieces.
PUZZLES = [
    ("house", [(250, 170, 120), (230, 110, 90), (120, 190, 110)]),
    ("car", [(120, 170, 240), (240, 90, 90), (90, 90, 110)]),
    ("flower", [(250, 150, 200), (250, 220, 90), (110, 200, 120)]),
    ("boat", [(100, 200, 230), (250, 250, 250), (200, 140, 90)]),
]
STAGES = ["back", "middle", "front"]

# Colour N (1..12) of the colouring board, and the decorations and stickers.
COLOURS = [
    ("red", (235, 70, 70)), ("orange", (250, 150, 50)), ("yellow", (250, 225, 70)),
    ("lime", (170, 220, 70)), ("green", (70, 180, 90)), ("teal", (60, 190, 180)),
    ("sky", (110, 190, 245)), ("blue", (70, 110, 220)), ("purple", (150, 90, 210)),
    ("pink", (245, 140, 200)), ("brown", (160, 110, 70)), ("grey", (160, 160, 170)),
]
DECORATIONS = ["dots", "hearts", "stars", "waves", "zigzag", "flowers", "bubbles", "stripes",
               "clouds", "leaves", "moons", "rainbow"]
STICKERS = ["smile", "wink", "crown", "bow", "duck", "bee", "fish", "sun", "heart", "star",
            "balloon", "cake"]

# Where things are, in the scene layer's space (every panel is at (0, 0) while it is in).
PUZZLE_BUTTONS = [(420, 420), (700, 420), (420, 230), (700, 230)]  # children "0".."3"
PUZZLE_TARGETS = [(510, 410), (690, 410), (510, 230), (690, 230)]  # piece i of every stage
QUIZ_BUTTONS = [  # picture button j (child "j + 1"); 1..8 are where the wrong mark goes
    (225.0, 368.39), (425.09, 368.39), (641.2, 368.39), (227.48, 229.45), (428.17, 229.45),
    (656.65, 229.45), (223.65, 96.68), (446.69, 96.68), (647.38, 96.68),
]
GRID_SLOTS = [(441.08, 63.14), (581.38, 63.14), (723.11, 63.14)]
BRUSH_HOME = (192.52, 509.43)
DRAWING = (583, 380)
# The colouring board's paper, also round the line drawing on it.
BOARD = (250, 250, 250)

# The main timeline: every panel slides in and out in one second (60 frames).
PANEL_ANIMATIONS = [  # panel, where it waits, its "comes" and "goes" animations
    ("puzzleSelect", (0, 800), "puzzleSelectComes", "puzzleSelectGoes"),
    ("puzzleMaking", (0, 800), "puzzleMakingComes", "puzzleMakingGoes"),
    ("abc", (0, 800), "abcComes", "abcGoes"),
    ("imgSelect", (0, 800), "imgSelectComes", "imgSelectGoes"),
    ("coloring", (0, -700), "coloringComes", "coloringGoes"),
]


# --- helpers --------------------------------------------------------------------------------------

def sprite(name, picture, position, **extra):
    node = {"kind": "sprite", "name": name, "picture": picture, "position": list(position)}
    node.update(extra)
    return node


def scene_file(root, timeline=None):
    doc = {"format": "nursery-scene", "version": 1, "root": root}
    if timeline:
        doc["timeline"] = timeline
    return doc


def track(node, prop, keyframes):
    return {"node": node, "property": prop,
            "keyframes": [{"frame": f, "value": v} for f, v in keyframes]}


def pic(name, size, shape="roundrect", fill=None, label=None, **extra):
    entry = {"name": name, "size": list(size), "shape": shape}
    if fill is not None:
        entry["fill"] = list(fill)
    if label is not None:
        entry["label"] = label
    entry.update(extra)
    return entry


def pulse(node, start, end, peak=1.1):
    mid = (start + end) // 2
    return track(node, "scale", [(start, 1), (mid, peak), (end, 1)])


# --- scene files ----------------------------------------------------------------------------------

def play_time_csb():
    targets = []
    for stage, prefix in enumerate(["placed", "placed1_", "placed2_"]):
        for i, at in enumerate(PUZZLE_TARGETS):
            targets.append(sprite(f"{prefix}{i}", f"playTime/Puzzle/1/{stage + 1}/{i + 1}.png", at,
                                  opacity=0, z=stage + 1))
    puzzle_making = {
        "name": "puzzleMaking", "position": [0, 800],
        "children": [
            sprite("board", "playTime/Puzzle/board.png", (600, 320)),
            sprite("tray", "playTime/Puzzle/tray.png", (171, 320)),
        ] + [sprite(f"slot{i + 1}", f"playTime/Puzzle/slot{i + 1}.png", at)
             for i, at in enumerate(PUZZLE_TARGETS)] + targets,
    }
    img_select = {
        "name": "imgSelect", "position": [0, 800],
        "children": [sprite("panel", "playTime/Abc/quizPanel.png", (440, 280)),
                     sprite("letter", "playTime/Abc/1/1.png", (440, 478))]
        + [sprite(str(j + 1), f"playTime/Abc/2/{j + 1}.png", at) for j, at in enumerate(QUIZ_BUTTONS)]
        + [
            {"kind": "file", "name": "cross", "file": "cross.csb", "position": list(QUIZ_BUTTONS[1]),
             "z": 2},
            {"kind": "file", "name": "tick", "file": "tick.csb", "position": list(QUIZ_BUTTONS[0]),
             "z": 2},
            sprite("crossBtn", "playTime/closeBtn.png", (735, 505)),
        ],
    }
    root = {
        "name": "playTime",
        "children": [
            sprite("bg", "playTime/bg.png", (480, 320), z=-1),
            sprite("floor", "playTime/floor.png", (480, 85)),
            sprite("window", "playTime/window.png", (470, 470),
                   children=[sprite("cloud", "playTime/cloud.png", (60, 110))]),
            {"kind": "file", "name": "fan", "file": "fan.csb", "position": [760, 600]},
            {"kind": "file", "name": "baby1", "file": "festivalBaby3.csb", "position": [300, 215]},
            {"kind": "file", "name": "baby2", "file": "festivalBaby4.csb", "position": [880, 215]},
            {"kind": "file", "name": "puzzleBox", "file": "puzzleBox.csb", "position": [540, 120]},
            {"kind": "file", "name": "abcBox", "file": "abcBox.csb", "position": [710, 120]},
            {"kind": "file", "name": "puzzleSelect", "file": "puzzleSelect.csb",
             "position": [0, 800], "z": 2},
            dict(puzzle_making, z=2),
            {"kind": "file", "name": "abc", "file": "abc.csb", "position": [0, 800], "z": 2},
            dict(img_select, z=2),
            {"kind": "file", "name": "coloring", "file": "coloring.csb", "position": [0, -700],
             "z": 2},
            {"kind": "file", "name": "hand", "file": "hand.csb", "position": list(DRAWING), "z": 4},
        ],
    }
    animations = [{"name": "ani0", "start": 0, "end": 120}]
    tracks = [track("window/cloud", "position", [(0, [60, 110]), (60, [160, 110]), (120, [60, 110])])]
    frame = 130
    for panel, away, comes, goes in PANEL_ANIMATIONS:
        animations.append({"name": comes, "start": frame, "end": frame + 60})
        animations.append({"name": goes, "start": frame + 70, "end": frame + 130})
        tracks.append(track(panel, "position", [(frame, list(away)), (frame + 60, [0, 0]),
                                                (frame + 70, [0, 0]), (frame + 130, list(away))]))
        frame += 140
    return scene_file(root, {"length": frame - 10, "animations": animations, "tracks": tracks})


def fan_csb():
    root = {"name": "fan", "children": [
        sprite("rod", "playTime/fan/rod.png", (0, 20)),
        sprite("blades", "playTime/fan/blades.png", (0, -15)),
    ]}
    return scene_file(root, {"length": 30, "animations": [{"name": "fan", "start": 0, "end": 30}],
                             "tracks": [track("blades", "scale", [(0, [1, 1]), (15, [-1, 1]),
                                                                  (30, [1, 1])])]})


def box_csb(name, picture):
    # The root is the box itself, so that its box is what a tap must hit; the lid bobs.
    root = {"kind": "sprite", "name": name, "picture": f"playTime/{picture}.png", "children": [
        sprite("lid", f"playTime/{picture}Lid.png", (65, 108)),
        sprite("shine", "playTime/shine.png", (112, 120), visible=False),
    ]}
    return scene_file(root, {"length": 40, "animations": [{"name": "boxAnim", "start": 0, "end": 40}],
                             "tracks": [
                                 track("lid", "position", [(0, [65, 108]), (20, [65, 124]),
                                                           (40, [65, 108])]),
                                 track("shine", "visible", [(0, False), (10, True), (30, False)]),
                             ]})


def puzzle_select_csb():
    root = {"name": "puzzleSelect", "children": [
        sprite("panel", "playTime/puzzleSelect/panel.png", (560, 330)),
    ] + [sprite(str(p), f"playTime/puzzleSelect/{p + 1}.png", at) for p, at in enumerate(PUZZLE_BUTTONS)]}
    return scene_file(root, {"length": 60,
                             "animations": [{"name": "selecAnim", "start": 0, "end": 60}],
                             "tracks": [pulse(str(p), 0, 60, 1.06) for p in range(4)]})


def abc_csb():
    letters = []
    for k in range(26):
        row, col = divmod(k, 7)
        letters.append(sprite(str(k + 1), f"playTime/Abc/1/{k + 1}.png",
                              (540 + (col - 3) * 98 + (49 if row == 3 else 0), 500 - row * 108)))
    root = {"name": "abc", "children": [sprite("panel", "playTime/Abc/panel.png", (540, 320))]
            + letters + [sprite("pointer", "playTime/Abc/indi.png", (540, 580), opacity=0)]}
    return scene_file(root, {"length": 31, "animations": [{"name": "indi", "start": 1, "end": 31}],
                             "tracks": [
                                 track("pointer", "opacity", [(0, 0), (1, 255)]),
                                 track("pointer", "position", [(1, [540, 580]), (16, [540, 568]),
                                                               (31, [540, 580])]),
                             ]})


def mark_csb(name, picture, end, scales):
    root = {"name": name, "children": [sprite("mark", picture, (0, 0), visible=False)]}
    return scene_file(root, {"length": end,
                             "animations": [{"name": "anim1", "start": 1, "end": end}],
                             "tracks": [track("mark", "visible", [(0, False), (1, True)]),
                                        track("mark", "scale", scales)]})


def coloring_csb():
    buttons = []
    for k, icon in enumerate(["brushIcon", "decoIcon", "stickerIcon"]):
        buttons.append(sprite(f"btn{k}", "playTime/Abc/3/btn.png",
                              (BRUSH_HOME[0], BRUSH_HOME[1] - 140 * k),
                              children=[sprite(f"item{k}", f"playTime/Abc/3/{icon}.png", (50, 50))]))
    root = {"name": "coloring", "children": [
        sprite("board", "playTime/Abc/3/board.png", (540, 320)),
    ] + buttons + [
        sprite("cross", "playTime/closeBtn.png", (900, 580)),
        sprite("color", "playTime/Abc/3/Color/1.png", DRAWING, opacity=0),
        sprite("sketch", "playTime/Abc/3/ClipArt/1.png", DRAWING),
        sprite("deco", "playTime/Abc/3/Deco/1.png", DRAWING, visible=False),
        sprite("sticker", "playTime/Abc/3/Sticker/1.png", (750, 520), visible=False),
        sprite("placedColor", "playTime/Abc/3/Color/1.png", (583.03, -144.92), visible=False),
        sprite("placedDeco", "playTime/Abc/3/Deco/1.png", (577.15, 46.3), visible=False),
        sprite("placedSticlker", "playTime/Abc/3/Sticker/1.png", (568.33, 49.24), visible=False),
        sprite("brush", "playTime/Abc/3/brush.png", BRUSH_HOME, visible=False, z=4),
        sprite("grid", "playTime/Abc/3/grid.png", (582, 63), visible=False),
        sprite("down", "playTime/Abc/3/down.png", (316, 63), visible=False),
        sprite("up", "playTime/Abc/3/up.png", (848, 63), visible=False),
    ]}
    # anim1 calls for the brush, anim2 for the decoration and the sticker; frames 40, 90 and 150
    # are where each tool's button rests while its grid is open.
    return scene_file(root, {"length": 150, "animations": [
        {"name": "anim1", "start": 0, "end": 40}, {"name": "anim2", "start": 50, "end": 90}],
        "tracks": [pulse("btn0", 0, 40, 1.15), pulse("btn1", 50, 90, 1.15),
                   pulse("btn2", 50, 90, 1.15)]})


SCENES = {
    "playTime.csb": play_time_csb,
    "fan.csb": fan_csb,
    "puzzleBox.csb": lambda: box_csb("puzzleBox", "puzzleBox"),
    "abcBox.csb": lambda: box_csb("abcBox", "abcBox"),
    "puzzleSelect.csb": puzzle_select_csb,
    "abc.csb": abc_csb,
    "cross.csb": lambda: mark_csb("cross", "playTime/Abc/wrong.png", 31,
                                  [(1, 0.8), (16, 1.15), (31, 0.8)]),
    "tick.csb": lambda: mark_csb("tick", "playTime/Abc/right.png", 91,
                                 [(1, 0.3), (20, 1.25), (35, 1), (91, 1)]),
    "coloring.csb": coloring_csb,
}


# --- pictures and sounds --------------------------------------------------------------------------

def pictures():
    out = [
        pic("playTime/bg.png", (960, 640), "rect", (250, 235, 200), "", outline=(250, 235, 200),
            note="The play room's wall; every panel of the three games slides in over it."),
        pic("playTime/floor.png", (960, 170), "rect", (205, 160, 115), "", outline=(205, 160, 115)),
        pic("playTime/window.png", (220, 160), "roundrect", (170, 215, 250), ""),
        pic("playTime/cloud.png", (70, 36), "ellipse", (255, 255, 255), ""),
        pic("playTime/fan/rod.png", (12, 60), "rect", (120, 120, 130), "", art=""),
        pic("playTime/fan/blades.png", (230, 30), "ellipse", (150, 150, 165), "fan"),
        pic("playTime/puzzleBox.png", (130, 100), "roundrect", (240, 120, 80), "puzzle"),
        pic("playTime/puzzleBoxLid.png", (140, 26), "roundrect", (200, 80, 50), "", art=""),
        pic("playTime/abcBox.png", (130, 100), "roundrect", (90, 160, 240), "ABC", words="letter"),
        pic("playTime/abcBoxLid.png", (140, 26), "roundrect", (50, 110, 200), "", art=""),
        pic("playTime/shine.png", (34, 34), "star", (255, 240, 120), ""),
        pic("playTime/closeBtn.png", (60, 60), "circle", (235, 80, 80), "X"),
        pic("playTime/puzzleSelect/panel.png", (640, 420), "roundrect", (255, 250, 235),
            "", outline=(200, 150, 90)),
        pic("playTime/Puzzle/board.png", (400, 400), "roundrect", (255, 250, 240), "",
            outline=(190, 150, 110), art=""),
        pic("playTime/Puzzle/tray.png", (120, 620), "roundrect", (235, 215, 185), "", art=""),
        {"pattern": "playTime/Puzzle/slot{n}.png", "from": 1, "to": 4, "size": [180, 180],
         "shape": "frame", "fill": [205, 185, 160], "label": "", "art": "",
         "note": "Where piece n of each stage goes."},
        pic("playTime/Abc/panel.png", (760, 520), "roundrect", (240, 250, 255), "",
            outline=(90, 140, 200)),
        pic("playTime/Abc/indi.png", (260, 40), "roundrect", (255, 150, 60), "pick a letter"),
        pic("playTime/Abc/quizPanel.png", (660, 520), "roundrect", (255, 252, 240), "",
            outline=(200, 160, 90)),
        pic("playTime/Abc/wrong.png", (90, 90), "circle", (230, 60, 60, 220), "X"),
        pic("playTime/Abc/right.png", (110, 110), "star", (80, 200, 90), "yes!"),
        pic("playTime/Abc/3/board.png", (820, 600), "roundrect", BOARD, "",
            outline=(150, 190, 150)),
        pic("playTime/Abc/3/btn.png", (100, 100), "circle", (255, 230, 150), "", art=""),
        pic("playTime/Abc/3/brushIcon.png", (60, 60), "roundrect", (120, 80, 50), "brush"),
        pic("playTime/Abc/3/decoIcon.png", (60, 60), "roundrect", (255, 200, 230), "decoration",
            art="decoration"),
        pic("playTime/Abc/3/stickerIcon.png", (60, 60), "star", (250, 190, 40), "sticker", art="star"),
        pic("playTime/Abc/3/brush.png", (50, 110), "roundrect", (150, 100, 60), "brush"),
        pic("playTime/Abc/3/grid.png", (470, 110), "roundrect", (235, 235, 245), "",
            outline=(140, 140, 170)),
        pic("playTime/Abc/3/up.png", (60, 60), "circle", (120, 170, 240), ">"),
        pic("playTime/Abc/3/down.png", (60, 60), "circle", (120, 170, 240), "<"),
    ]
    for p, (theme, fills) in enumerate(PUZZLES, start=1):
        out.append(pic(f"playTime/puzzleSelect/{p}.png", (200, 150), "roundrect", fills[0], theme))
        for r, fill in enumerate(fills, start=1):
            # Piece n is quarter n (left to right, top to bottom) of the stage's layer.
            out.append({"pattern": f"playTime/Puzzle/{p}/{r}/{{n}}.png", "from": 1, "to": 4,
                        "size": [180, 180], "shape": "rect", "fill": list(fill),
                        "label": f"{theme}\n{STAGES[r - 1]} {{n}}", "art": "puzzle-piece",
                        "params": {"theme": theme, "stage": STAGES[r - 1]}})
    for k, (letter, word) in enumerate(zip(LETTERS, WORDS), start=1):
        # The letters are shown as letters (no drawing: "X" is not a close button).
        out.append(pic(f"playTime/Abc/1/{k}.png", (80, 80), "circle", None, letter, art="",
                       words="letter"))
        out.append(pic(f"playTime/Abc/2/{k}.png", (150, 110), "roundrect", None, word))
        # A page to colour in: the colour layer under it shows only inside the drawing's lines.
        out.append(pic(f"playTime/Abc/3/ClipArt/{k}.png", (300, 300), "frame", BOARD,
                       f"{letter}\n{word}", outline=[60, 60, 60], lines=True, words="letter"))
    for n, (name, fill) in enumerate(COLOURS, start=1):
        out.append(pic(f"playTime/Abc/3/Color/{n}.png", (290, 290), "rect", fill, "",
                       outline=list(fill)))
        out.append(pic(f"playTime/Abc/3/Grid/Color/{n}.png", (110, 90), "roundrect", fill, name))
    for n, name in enumerate(DECORATIONS, start=1):
        # A frame round the drawing, of the motif its grid picture shows.
        out.append(pic(f"playTime/Abc/3/Deco/{n}.png", (350, 350), "frame", None, "", art="deco-frame"))
        out.append(pic(f"playTime/Abc/3/Grid/Deco/{n}.png", (110, 90), "frame", None, name))
    for n, name in enumerate(STICKERS, start=1):
        out.append(pic(f"playTime/Abc/3/Sticker/{n}.png", (110, 110), "star", None, name))
        out.append(pic(f"playTime/Abc/3/Grid/Sticker/{n}.png", (90, 90), "star", None, name))
    return out


def sounds():
    out = [
        {"note": "The play room's own sounds; selection, completion, item-dragged and pop_up_close "
                 "come with the shared lists and the spa's.",
         "name": "sounds/item-Pick.mp3", "kind": "effect", "effect": "pop", "seconds": 0.3},
        {"name": "sounds/expression/amazing.mp3", "kind": "voice", "text": "Amazing!"},
    ]
    for k, (letter, word) in enumerate(zip(LETTERS, WORDS), start=1):
        out.append({"name": f"sounds/5th scene/{k}.mp3", "kind": "voice", "text": f"{letter}. {word}."})
    return out


# --- writing --------------------------------------------------------------------------------------

def list_text(entries):
    return "[\n" + ",\n".join("  " + json.dumps(e) for e in entries) + "\n]\n"


def outputs():
    files = {f"scenes/{name}": json.dumps(make(), indent=1) + "\n" for name, make in SCENES.items()}
    files["pictures/playTime.json"] = list_text(pictures())
    files["sounds/playTime.json"] = list_text(sounds())
    return files


def main():
    return write_or_check(outputs())


if __name__ == "__main__":
    sys.exit(main())
