#!/usr/bin/env python3
"""Build the magazine's screens (content/*.ans) from their sources in art/.

  art/<name>.py       a block-graphics screen: build() returns a Canvas
                      (or raw() the screen's text as it stands), META
                      gives the line end and the SAUCE title
  art/<name>.txt      a plain-ASCII screen: the text itself, after a few
                      "%% key: value" lines (eol: crlf | lf)
  art/fonts/*.txt     the pixel fonts of the block lettering

Usage:
  tools/build_art.py            build every screen into content/
  tools/build_art.py NAME ...   build only these
  tools/build_art.py --check    build, then play every screen through a
                                model of the magazine's screen interpreter
                                and check the areas the program writes into
  tools/build_art.py --preview DIR
                                also render what the program would show,
                                as DIR/<name>.png, and with sample menu
                                rows, fields and text written in as the
                                program would, DIR/<name>.filled.png
                                (needs ansilove)

Standard library only; the same sources always give the same bytes.
"""

import os
import subprocess
import sys
import types

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))

from art import encode as enc          # noqa: E402
from art import checks, sim, overlay   # noqa: E402

ART = os.path.join(ROOT, "art")
OUT = os.path.join(ROOT, "content")
EOLS = {"crlf": "\r\n", "lf": "\n"}


def load_module(path):
    if ART not in sys.path:
        sys.path.insert(0, ART)
    name = "art_" + os.path.splitext(os.path.basename(path))[0]
    mod = types.ModuleType(name)
    mod.__file__ = path
    with open(path, encoding="utf-8") as f:
        exec(compile(f.read(), path, "exec"), mod.__dict__)
    return mod


def build_block(path):
    mod = load_module(path)
    meta = mod.META
    if hasattr(mod, "raw"):
        # written out by hand, e.g. with pipe colour codes
        data = mod.raw().replace("\n", EOLS[meta.get("eol", "crlf")]).encode("cp437")
    else:
        data = enc.encode(mod.build(), eol=EOLS[meta.get("eol", "crlf")])
    data += b"\x1a"
    if meta.get("sauce"):
        data += enc.sauce(meta["sauce"], len(data) - 1, meta["date"])
    return data


def build_plain(path):
    meta, lines = {}, []
    with open(path, encoding="ascii") as f:
        raw = f.read().split("\n")
    body = False
    for line in raw:
        if not body and line.startswith("%% "):
            k, v = line[3:].split(":", 1)
            meta[k.strip()] = v.strip()
            continue
        body = True
        lines.append(line.rstrip())
    while lines and lines[-1] == "":
        lines.pop()
    if len(lines) > 25:
        raise ValueError("%s: %d rows" % (path, len(lines)))
    eol = EOLS[meta.get("eol", "crlf")]
    out = []
    for i, line in enumerate(lines):
        if len(line) > 80 or (i == 24 and len(line) > 79):
            raise ValueError("%s: row %d is %d columns wide" % (path, i + 1, len(line)))
        out.append(line)
        if i != len(lines) - 1 and len(line) < 80:
            out.append(eol)
    return "".join(out).encode("ascii")


def sources():
    found = {}
    for fn in sorted(os.listdir(ART)):
        p = os.path.join(ART, fn)
        stem, ext = os.path.splitext(fn)
        if fn.startswith("_") or not os.path.isfile(p):
            continue
        if ext == ".py":
            found[stem] = (build_block, p)
        elif ext == ".txt":
            found[stem] = (build_plain, p)
    return found


def main(argv):
    check = "--check" in argv
    preview = None
    if "--preview" in argv:
        i = argv.index("--preview")
        preview = argv[i + 1]
        del argv[i:i + 2]
        check = True
    names = [a for a in argv if not a.startswith("--")]
    src = sources()
    todo = names or sorted(src)
    problems = []
    for name in todo:
        if name not in src:
            print("no source for %s" % name)
            return 2
        fn, path = src[name]
        data = fn(path)
        target = os.path.join(OUT, name + ".ans")
        old = None
        if os.path.exists(target):
            with open(target, "rb") as f:
                old = f.read()
        if old != data:
            with open(target, "wb") as f:
                f.write(data)
            print("wrote %s (%d bytes)" % (os.path.relpath(target, ROOT), len(data)))
        if check:
            problems += checks.check(name, data)
        if preview:
            os.makedirs(preview, exist_ok=True)
            for suffix, fill in (("", False), (".filled", True)):
                scr = sim.play(data)
                if fill:
                    overlay.apply(name, scr)
                tmp = os.path.join(preview, name + suffix + ".played.ans")
                with open(tmp, "wb") as f:
                    f.write(sim.to_ans(scr))
                subprocess.run(["ansilove", "-q", "-o",
                                os.path.join(preview, name + suffix + ".png"), tmp], check=False)
    for p in problems:
        print("PROBLEM " + p)
    if check:
        print("%d screens checked, %d problems" % (len(todo), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
