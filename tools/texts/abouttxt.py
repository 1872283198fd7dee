"""Builds content/abouttxt.txt: the about page of the magazine."""

from textlib import Doc

d = Doc(accent=1, bright=9)
d.banner("about", right=["|08VORA |15#1",
                         "|01a scene e-magazine",
                         "|08for the |09terminal"])
d.fade_rule()
d.tagline("who made this, and how to work it")

d.p("|15VORA|07 is a disk magazine for the terminal, in the spirit of the "
    "scene e-mags of the nineties: one program that carries its own art, "
    "music and texts, with a light-bar menu, a scrolling colour viewer and "
    "a tune in the background. It is about bulletin boards, DOS, demos, "
    "graphics, programming and the odd bit of history, written by people "
    "who still love all of it. This is issue #1, made by qbit.")

d.h("credits")
d.pairs([
    ("code, words", "|14qbit|07, editor and maker"),
    ("art", "|14umbra|07: the logo, the menus, the headers and every "
     "other screen, in block graphics and plain ASCII"),
    ("guest writers", "|14emberly|07 (fire demo), |14arcturus|07 (lines "
     "and circles), |14k0da|07 (beware of colourama, no phreak)"),
    ("reprinted from", "|14Phosphor Wire|07, |14The Asm Grotto|07 and "
     "|14https://bytecraft.example|07, with thanks"),
    ("music", "five tracker modules composed for the magazine"),
], keywidth=16)

d.h("the tracks")
d.p("Press T in any menu to pick one; P switches the music off and on.")
d.bullets([
    "|15blinded monarch|07, the opening tune",
    "|15chip party|07, for when the bar needs to move faster",
    "|15sparta external remix|07, short and loud",
    "|15aryx|07, small and bright",
    "|15mechanism eight|07, the long one, for long articles",
])

d.h("keys")
d.pairs([
    ("menus", "Up and Down move, Enter (or Left, Right) opens, ESC goes "
     "back"),
    ("reading", "Up and Down scroll, PgUp and PgDn (or Left, Right) turn "
     "the page, Home and End jump, Enter or N goes on and leaves at the "
     "end, ESC leaves at once"),
    ("F1", "help while reading"),
    ("Ctrl+S", "save what you are reading as plain text, under a name of "
     "your choice, in the magazine's folder; an existing file is never "
     "overwritten"),
    ("T or M", "tracks menu"),
    ("P", "music off and on (in the reader it turns the page)"),
    ("A", "block graphics or plain ASCII"),
    ("H", "help screen"),
    ("+ and -", "faster and slower drawing"),
    ("X", "quit from any menu"),
], keywidth=10)

d.h("switches")
d.p("Give these on the command line when you start the magazine:")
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
d.p("Articles, tutors, art, music, letters and corrections are all "
    "welcome. Leave a message to qbit on the board. Everything in VORA "
    "belongs to the people who made it; if you would like to reprint "
    "something, ask there first, the way we asked our sources.")

d.h("greetings")
d.p("Respect and a warm cup of something to:")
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
    "tracker alive. See you in issue #2.")
d.sign("qbit", "vora #1")
d.write("abouttxt")
