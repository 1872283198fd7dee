"""Builds content/abouttxt.txt: the about page of the magazine."""

from textlib import Doc

d = Doc(accent=1, bright=9)
d.banner("about", right=["|08VORA |15#1",
                         "|01a scene e-magazine",
                         "|08for the |09terminal"])
d.fade_rule()
d.tagline("who made this, and how to work it")

d.p("|15VORA|07's a disk mag for the terminal, cut from the same cloth "
    "as the scene e-mags of the nineties: one program that carries its "
    "own art, music and texts, a light bar, a colour viewer and a tune "
    "in the background. It's about boards, DOS, demos, pixels, code and "
    "the odd bit of history, written by people who never got over any of "
    "it. Issue #1, winter 2024/25, put together by qbit.")

d.h("credits")
d.pairs([
    ("code, words", "|14qbit|07, editor and maker"),
    ("art", "|14umbra|07 of |14Soft Static|07: the logo, the menus, the "
     "headers and every other screen, in block graphics and plain ASCII"),
    ("guest writers", "|14emberly|07 (fire demo), |14arcturus|07 (lines "
     "and circles), |14k0da|07 (beware of colourama, no phreak)"),
    ("reprinted from", "|14Phosphor Wire|07, |14The Asm Grotto|07 and "
     "|14https://bytecraft.example|07, with thanks"),
    ("music", "|14fermata|07: five tracker modules composed for the "
     "magazine"),
], keywidth=16)

d.h("the tracks")
d.p("T in any menu picks one, P shuts them up and wakes them again.")
d.bullets([
    "|15blinded monarch|07, the opening tune",
    "|15chip party|07, for when the bar needs to move faster",
    "|15sparta external remix|07, short and loud",
    "|15aryx|07, small and bright",
    "|15mechanism eight|07, the long one, for long articles",
])

d.h("keys")
d.p("All of them are on one screen: press |15H|07 in any menu. While "
    "you're reading, |15F1|07 shows the viewer's own short list, and "
    "|15Ctrl+S|07 saves the text you're on as plain text under a name of "
    "your choosing (it never overwrites a file that's already there).")

d.h("switches")
d.p("On the command line, after the program's name:")
d.pairs([
    ("--ascii", "plain ASCII screens from the start, for terminals and "
     "fonts without block characters"),
    ("--silent", "no music at all"),
    ("--help", "show the switches and quit; /h, -h and help do the same"),
], keywidth=10)

d.h("reach us")
d.pairs([
    ("board", "Lantern BBS, telnet://lantern.example:2323"),
    ("web", "https://vora.example"),
], keywidth=10)
d.p("Articles, tutors, art, music, letters and corrections: all "
    "welcome, all to qbit on the board. Want to reprint something? Ask "
    "there first, same as we asked our sources. Everything in here "
    "belongs to whoever made it.")

d.h("greetings")
d.p("Respect, and a warm cup of something, to:")
greets = [
    ("Dusk Collective", "Soft Static", "Nullpoint"),
    ("pixelgrit", "The Guest Room", "Cold Solder"),
    ("Northern Relay", "Basement Nine", "Quiet Machine"),
    ("Lampfest orgas", "Byte Harbour", "Phosphor Wire"),
    ("Halftone", "Cathode Club", "Ninth Wave"),
    ("The Asm Grotto", "bytecraft", "all Lantern callers"),
]
colours = (11, 13, 10)
for row in greets:
    line = "   "
    for i, name in enumerate(row):
        line += "|08\u00bb |%02d%-22s" % (colours[i], name)
    d.raw(line.rstrip())
d.blank()
d.p("...and to everyone still keeping a board, a pack, a party or a "
    "tracker alive. See you in #2.")
d.sign("qbit", "vora #1")
d.write("abouttxt")
