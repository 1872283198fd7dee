#!/usr/bin/env python3
"""Build the magazine's screens (content/*.ans) from their layers in
art/screens/<name>/ (see tools/art/layers.py for the format).

Usage:
  tools/build_art.py                  build every screen into content/
  tools/build_art.py NAME ...         build only these
  tools/build_art.py --out DIR        write the built files into DIR instead
  tools/build_art.py --check          also play every screen through the
                                      magazine's own player (vora-render) and
                                      check the areas the program writes into
  tools/build_art.py --preview DIR    also render what the program would show,
                                      as DIR/<name>.png, and with sample menu
                                      rows, fields and text written in as the
                                      program would, DIR/<name>.filled.png
                                      (needs ansilove)
  tools/build_art.py --seed NAME      write a first version of the layers of
                                      NAME from its generator, art/gen/NAME.py
                                      (or art/gen/NAME.txt for a plain one)
                                      (never over existing layers unless
                                      --force is given too)
  tools/build_art.py --import FILE NAME
                                      turn a screen drawn in an ANSI editor
                                      into the layers of NAME (the screen as
                                      the magazine's player shows it)

Standard library only; the same layers always give the same bytes. The
checks, previews and imports play screens with vora-render (see
tools/render/README.md), which the start command's build makes.
"""

import os
import subprocess
import sys
import types

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))

from art import encode as enc                  # noqa: E402
from art import checks, overlay, layers       # noqa: E402
import render                                  # noqa: E402

ART = os.path.join(ROOT, "art")
SCREENS = os.path.join(ART, "screens")
GEN = os.path.join(ART, "gen")
OUT = os.path.join(ROOT, "content")
EOLS = {"crlf": "\r\n", "lf": "\n"}


def finish(body, meta):
    """The end-of-file mark and, where the screen carries one, SAUCE."""
    data = body + b"\x1a"
    if meta.get("sauce"):
        data += enc.sauce(meta["sauce"], len(data) - 1, meta["date"])
    return data


def plain_bytes(rows, eol):
    if len(rows) > 25:
        raise ValueError("%d rows" % len(rows))
    out = []
    for i, line in enumerate(rows):
        if len(line) > 80 or (i == 24 and len(line) > 79):
            raise ValueError("row %d is %d columns wide" % (i + 1, len(line)))
        out.append(line)
        # a row of 80 wraps by itself; the last row gets no line end
        if i != len(rows) - 1 and len(line) < 80:
            out.append(eol)
    return "".join(out).encode("ascii")


def build(name):
    folder = os.path.join(SCREENS, name)
    meta = layers.read_meta(folder)
    eol = EOLS[meta["eol"]]
    kind = meta["kind"]
    if kind == "plain":
        return plain_bytes(layers.read_plain(folder), eol)
    if kind == "raw":
        with open(os.path.join(folder, "raw.ans"), "rb") as f:
            return finish(f.read(), meta)
    if kind != "block":
        raise ValueError("%s: kind %r" % (name, kind))
    return finish(enc.encode(layers.read_canvas(folder), eol=eol), meta)


def names():
    if not os.path.isdir(SCREENS):
        return []
    return sorted(n for n in os.listdir(SCREENS)
                  if os.path.isfile(os.path.join(SCREENS, n, "screen.txt")))


def load_generator(name):
    path = os.path.join(GEN, name + ".py")
    if GEN not in sys.path:
        sys.path.insert(0, GEN)
    mod = types.ModuleType("gen_" + name)
    mod.__file__ = path
    with open(path, encoding="utf-8") as f:
        exec(compile(f.read(), path, "exec"), mod.__dict__)
    return mod


def seed(name, force):
    folder = os.path.join(SCREENS, name)
    if os.path.exists(folder) and not force:
        print("%s already has layers (give --force to replace them)" % name)
        return 2
    txt = os.path.join(GEN, name + ".txt")
    if os.path.exists(txt):
        # a plain screen as it stands, after a few "%% key: value" lines
        meta, rows = {}, []
        with open(txt, encoding="ascii") as f:
            for line in f.read().split("\n"):
                if not rows and line.startswith("%% "):
                    k, v = line[3:].split(":", 1)
                    meta[k.strip()] = v.strip()
                else:
                    rows.append(line)
        layers.write_plain(folder, rows, meta)
        print("seeded %s" % os.path.relpath(folder, ROOT))
        return 0
    mod = load_generator(name)
    meta = dict(mod.META)
    if hasattr(mod, "plain"):
        layers.write_plain(folder, mod.plain(), meta)
    elif hasattr(mod, "raw"):
        # written out as it stands, pipe colour codes and all
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "raw.ans"), "wb") as f:
            f.write(mod.raw().replace("\n", EOLS[meta.get("eol", "crlf")]).encode("cp437"))
        meta["kind"] = "raw"
        layers.write_meta(folder, meta)
    else:
        layers.write_canvas(folder, mod.build(), meta)
    print("seeded %s" % os.path.relpath(folder, ROOT))
    return 0


def import_ans(path, name):
    folder = os.path.join(SCREENS, name)
    with open(path, "rb") as f:
        scr = render.play(f.read())
    meta = layers.read_meta(folder) if os.path.exists(os.path.join(folder, "screen.txt")) else {}
    meta["kind"] = "block"
    meta.setdefault("eol", "crlf")
    layers.write_canvas(folder, layers.canvas_from_screen(scr), meta)
    print("imported %s into %s" % (path, os.path.relpath(folder, ROOT)))
    return 0


def option(argv, flag, n=1):
    if flag not in argv:
        return None
    i = argv.index(flag)
    vals = argv[i + 1:i + 1 + n]
    if len(vals) != n:
        raise SystemExit("%s needs %d argument(s)" % (flag, n))
    del argv[i:i + 1 + n]
    return vals if n > 1 else vals[0]


def main(argv):
    argv = list(argv)
    force = "--force" in argv
    if force:
        argv.remove("--force")
    s = option(argv, "--seed")
    if s:
        return seed(s, force)
    imp = option(argv, "--import", 2)
    if imp:
        return import_ans(*imp)
    out = option(argv, "--out") or OUT
    preview = option(argv, "--preview")
    check = "--check" in argv or preview is not None
    wanted = [a for a in argv if not a.startswith("--")]
    known = names()
    todo = wanted or known
    problems = []
    os.makedirs(out, exist_ok=True)
    built = []
    for name in todo:
        if name not in known:
            print("no layers for %s" % name)
            return 2
        try:
            built.append((name, build(name)))
        except ValueError as e:
            problems.append("%s: %s" % (name, e))
    # every screen played at once: one start of the player for all of them
    played = render.render_data("screen", [d for _, d in built]) if check else [None] * len(built)
    for (name, data), scr in zip(built, played):
        target = os.path.join(out, name + ".ans")
        old = None
        if os.path.exists(target):
            with open(target, "rb") as f:
                old = f.read()
        if old != data:
            with open(target, "wb") as f:
                f.write(data)
            print("wrote %s (%d bytes)" % (target, len(data)))
        if check:
            problems += checks.check(name, data, scr)
        if preview:
            os.makedirs(preview, exist_ok=True)
            for suffix, fill in (("", False), (".filled", True)):
                if fill:
                    overlay.apply(name, scr)
                tmp = os.path.join(preview, name + suffix + ".played.ans")
                with open(tmp, "wb") as f:
                    f.write(render.to_ans(scr))
                subprocess.run(["ansilove", "-q", "-o",
                                os.path.join(preview, name + suffix + ".png"), tmp], check=False)
    for p in problems:
        print("PROBLEM " + p)
    if check:
        print("%d screens checked, %d problems" % (len(todo), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
