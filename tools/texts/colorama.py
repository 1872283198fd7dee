"""Builds content/colorama.txt: "beware of colourama", by k0da (Phosphor Wire).

k0da writes short: clipped sentences, numbered rules, the board as the point
of view.  Facts checked: colorama's own description (ANSI escape sequences
made to work on MS Windows; Debian 12 packages it as python3-colorama); the
batch of typosquatted PyPI packages published by Slovakia's National Security
Authority in September 2017; the "colourama" typosquat of 2018, whose payload
swapped Bitcoin addresses in the Windows clipboard; event-stream on npm
(September to November 2018), handed to a new maintainer who added the flatmap-stream
dependency aimed at one Bitcoin wallet application.  pip's hash-checking mode
and npm ci from their own documentation."""

from textlib import Doc

d = Doc(accent=5, bright=13)
d.banner("colourama", right=["|08pip install |13what?",
                             "|05one letter too many",
                             "|08by |13k0da"])
d.fade_rule()
d.tagline("reprinted from Phosphor Wire, with thanks to k0da")

d.p("My board runs on other people's code. So does yours. The mailer, "
    "the door kit, the script that turns pipe codes into ANSI for the "
    "web archive, the art viewer. Half of it came down a package index "
    "the night I installed it. I never read a line of it. Neither did "
    "you.")
d.p("This is about one package and the letter somebody added to its "
    "name.")

d.h("why colorama")
d.p("Colorama does one small job, and it's our job. It makes ANSI escape "
    "sequences work on the Windows console. The same ESC [ codes we draw "
    "with. Any Python tool that prints colour and wants to run on Windows "
    "pulls it in: viewers, converters, door kits, pack indexers. On Linux "
    "it has next to nothing to do. It gets installed anyway.")
d.p("Something everyone installs and nobody looks at. That's what a "
    "thief wants a name for.")

d.h("what happened")
d.bullets([
    "|152017.|07 Slovakia's National Security Authority publishes a "
    "batch of fake packages found on PyPI. Names one typo away from real "
    "ones. Code that ran at install time.",
    "|152018.|07 A package called |13colourama|07 is found on PyPI. "
    "British spelling, one letter more. Installed on Windows, it sets up "
    "a script that watches the clipboard and swaps any Bitcoin address "
    "you copy for its owner's. It's reported and pulled. The name is the "
    "whole trick.",
    "|15Autumn 2018.|07 Not a typo this time. event-stream, a Node "
    "module with millions of downloads, gets handed to a stranger who "
    "offered to help. He adds a dependency, flatmap-stream, carrying code "
    "aimed at one Bitcoin wallet app. It's found in November, two months "
    "on.",
])
d.p("Why the npm one belongs here: ENiGMA\u00bd, the board a good few of us "
    "run, is Node. Its install is an npm install. Same kind of index, same "
    "kind of trust.")
d.p("Was a board hit? None that told the Wire. I'd call that luck. Most "
    "of the boards I know run as root, install with sudo and update "
    "when something breaks.", colour=8)

d.h("how a fake works")
d.p("A good fake is boring. It copies the real code, so your tool still "
    "works. It copies the description, so the page looks right. Then it "
    "adds a few lines.")
d.pairs([
    ("when", "installing from a source archive runs its setup.py, with "
     "your rights. pip install is enough. An import is not even needed."),
    ("what", "passwords, keys and tokens read from your files and sent "
     "off; a second program fetched; the clipboard watched."),
    ("who", "whoever typed it wrong. Whoever copied a command with the "
     "typo in it. Every box that installs from a requirements file with "
     "one bad line, every time it runs."),
], keywidth=7)

d.h("rules for sysops")
d.p("|151. The board is not root.|07 Give the BBS an account of its own. "
    "Doors run under it. A package that turns bad can then wreck the "
    "board's files, which you back up, and not the box.")
d.p("|152. Install what you tested, byte for byte.|07 Node: keep the "
    "lock file the release ships and install with npm ci, which installs "
    "exactly what the lock file names or stops. Python: a virtual "
    "environment per tool, never sudo pip:")
d.code([
    "$ python3 -m venv ~/venvs/mytool",
    "$ . ~/venvs/mytool/bin/activate",
    "(mytool) $ pip install colorama",
], colour=13)
d.p("|153. Take it from the distribution when you can.|07 On Debian, "
    "\"apt install python3-colorama\": built from reviewed source, signed "
    "by its maintainers.")
d.p("|154. Read the name twice.|07 Copy it from the project's own "
    "documentation, not from a forum post or a video. Open the package's "
    "page first: first release, number of releases, who maintains it, a "
    "source repository that links back. One release, last week, famous "
    "name? Walk away.")
d.p("|155. Update on purpose.|07 An update is new code from people you "
    "never met. Read what changed. Then install it.")

d.h("rules for tool authors")
d.p("You wrote the viewer, the converter, the door kit. Your users trust "
    "your name. Make it hard to fake:")
d.bullets([
    "Say your package's exact name in your README and your FILE_ID.DIZ, "
    "and where it lives.",
    "Ship a checksum with every release, on your site and on the boards "
    "you upload to. sha256sum takes a second.",
    "Pin your own dependencies with hashes, so a build of yours is the "
    "same bytes as the one you tested.",
    "Need fewer of them. If colour on Windows is all you want from a "
    "package, Windows 10 and later can do ANSI themselves once the "
    "program asks.",
    "Never tell your users to sudo pip install.",
])

d.h("pin it down: hashes")
d.p("pip checks a hash of every file it installs, when you let it. "
    "Download once, have pip compute the hash, write both the exact "
    "version and the hash into the requirements file:")
d.code([
    "$ pip download --no-deps colorama==0.3.9",
    "$ pip hash colorama-0.3.9-py2.py3-none-any.whl",
], colour=13)
d.p("pip hash prints a line starting --hash=sha256: and 64 hex digits. "
    "The requirements line is the pin and that option, on one line:")
d.raw("    |13colorama==0.3.9 --hash=sha256:|05(the 64 digits pip hash "
      "printed)")
d.blank()
d.p("and the install refuses any file that doesn't match:")
d.code([
    "$ pip install --require-hashes -r requirements.txt",
], colour=13)
d.p("Strict on purpose. Every requirement pinned with ==, every one "
    "hashed, the dependencies listed too, or pip refuses. One hash in the "
    "file switches the mode on by itself. pip-tools' \"pip-compile "
    "--generate-hashes\" writes the whole file for you.")
d.p("A hash doesn't say a package is good. It says it's the one you "
    "checked last time. That half a machine can do.")

d.h("if you already ran a fake")
d.p("Assume the worst. The fake did.", colour=12)
d.bullets([
    "Remove the package and, better, the whole environment it was in.",
    "Change every password, key and token that machine could read: SSH "
    "keys, the board's admin login, API tokens. From a clean machine.",
    "Look for what it left: new scheduled jobs, changed shell start-up "
    "files, programs you don't know. If the box mattered, reinstall it.",
    "Report the package to the index's administrators, so it's gone "
    "before the next typo.",
])

d.h("last word")
d.p("A package index is a file area anybody can upload to, with no "
    "sysop reading the uploads. We'd never run a board like that. Don't "
    "run your board off one like that either. And if I catch you typing "
    "sudo pip install on a node, I'm telling your co-sysop.")
d.sign("k0da", "phosphor wire")
d.write("colorama")
