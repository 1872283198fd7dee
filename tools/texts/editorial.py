"""Builds content/editorial.txt: the editorial of issue #1, by qbit."""

from textlib import Doc

d = Doc(accent=6, bright=14)
d.banner("vora #1", right=["|08the |14editorial",
                           "|06welcome aboard",
                           "|08by |14qbit"])
d.fade_rule()
d.tagline("a disk magazine, minus the disk")

d.p("Hello, and welcome to the first issue of VORA.")
d.p("If you are old enough, you remember how this used to work. A "
    "magazine arrived on a floppy, or you pulled it off a board at two "
    "in the morning, and it was not a magazine you read so much as a "
    "program you ran. It had a logo that drew itself line by line, a "
    "tracker tune that you still hum without knowing where it came from, "
    "a menu you moved through with the arrow keys, and articles written by "
    "people who knew exactly three things about journalism and a hundred "
    "things about their computer. The writing was uneven, the spelling "
    "was worse, and we read every single byte.")
d.p("VORA is that, for the terminal. One program, everything inside it: "
    "art by umbra, five tracks made for this issue, ten articles, nine "
    "tutors, and this editorial. No browser, no account, no feed that "
    "wants your evening. Just you, eighty columns and a blinking cursor.")

d.h("why a disk mag, why now")
d.p("Because the terminal is the one place left where text still rules. "
    "Everybody who works with computers has one open, most of the day. It "
    "is fast, it is calm, and it does not care what year it is. A file of "
    "text and colour codes written today will still open in twenty "
    "years, which is more than can be said for most of the web pages we "
    "have loved.")
d.p("And because the scene never went away. There are boards to call, "
    "art packs released every month, parties with compos, people writing "
    "door games and demos for machines older than they are. They deserve "
    "a magazine that looks like them.")

d.h("in this issue")
d.raw("  |14articles")
d.blank()
d.pairs([
    ("news from the scene", "boards, packs, parties and rumours, and a "
     "list of boards to call this season."),
    ("dos in 2018?", "who still runs DOS, why, and how to do it on "
     "today's machines."),
    ("Interview with Guestchat", "a night in the teleconference with the "
     "sysop of a board built for talking."),
    ("8bit-ish graphic style", "small palettes, dithering and half "
     "blocks, with pictures drawn right in the viewer."),
    ("python bbs... when?", "what a BBS written in Python would need, "
     "and a working telnet node to start from."),
    ("dark web? dark bbs?", "hidden boards then and now, onion "
     "services, and the line between privacy and trouble."),
    ("cross compile with dos?", "making DOS programs on a modern "
     "machine, and the traps along the way."),
    ("zipslip and wwiv", "why an upload section is a target, and how "
     "to unpack a stranger's archive safely."),
    ("beware of colourama", "k0da on typosquatted packages and how "
     "not to install one. From Phosphor Wire."),
    ("no phreak", "k0da again, on why phone phreaking is history and "
     "where its curiosity went. Also from Phosphor Wire."),
], keywidth=26)
d.raw("  |14tutors")
d.blank()
d.pairs([
    ("hex editing with dd", "from https://bytecraft.example"),
    ("assembly x03 [basic]", "from The Asm Grotto"),
    ("floppy memories", "by qbit"),
    ("cross compiling tips", "by qbit"),
    ("enigma bbs installation in rpi", "by qbit"),
    ("fire demo", "by our guest emberly"),
    ("lines and circles", "by our guest arcturus"),
    ("framebuffer graphics for rpi", "by qbit"),
    ("\"webapps\" with mystic bbs", "by qbit"),
], keywidth=32)
d.p("The tutors are marked in their menu by level: [bgn] for beginners, "
    "[avg] for the middle ground and [adv] for when you want to sweat.")

d.h("finding your way around")
d.p("Everything works from the keyboard. In the menus:")
d.pairs([
    ("Up, Down", "move the light bar"),
    ("Enter", "open what the bar is on (Left and Right do the same)"),
    ("ESC", "back to the menu before; the main menu just draws itself "
     "again, so leave with \"e x i t\""),
], keywidth=14)
d.p("While you read an article:")
d.pairs([
    ("Up, Down", "scroll by a line"),
    ("PgUp, PgDn", "a page back or forward; Left and Right do the same"),
    ("Home, End", "the first or the last page"),
    ("Enter, N, P", "the next page; on the last page, Enter or N takes "
     "you back to the menu"),
    ("ESC", "back to the menu at once"),
    ("F1", "a little help window"),
    ("Ctrl+S", "save the article as a plain text file, without the "
     "colour codes, in the magazine's folder. Give it a new name: an "
     "existing file is never overwritten."),
], keywidth=14)
d.p("And these work in every menu:")
d.pairs([
    ("T or M", "the tracks menu: pick one of the five tunes"),
    ("P", "music off, and on again (in the reader, P turns the page "
     "instead)"),
    ("A", "switch between block graphics and plain ASCII screens"),
    ("H", "the help screen"),
    ("+", "draw the screens faster"),
    ("-", "draw them slower"),
    ("X", "leave the magazine from anywhere"),
], keywidth=14)
d.p("Start the magazine with --ascii if your terminal has no block "
    "characters, with --silent if you want no music at all, and with "
    "--help to see the switches.")

d.h("your turn")
d.p("A magazine is only as good as the people who write for it, and a "
    "first issue is mostly its editor talking to the mirror. That has to "
    "change. We want articles, tutors, reviews of boards and software, "
    "ANSI and ASCII art, tracked music, letters, complaints, corrections "
    "and rumours (marked as such). You do not need to be an expert. You "
    "need to care about something and be willing to write it down.")
d.p("Send everything to qbit on Lantern BBS, telnet://lantern.example:2323. "
    "The magazine's own page is https://vora.example.")

d.h("thanks")
d.p("To |14umbra|07 for the logo and every screen in this issue, drawn "
    "in both block graphics and plain ASCII, and for putting up with an "
    "editor who kept saying \"one more pixel\". To |14emberly|07 for the "
    "fire demo and |14arcturus|07 for lines and circles, two tutors that "
    "made me want to write a demo again. To |14k0da|07 and Phosphor Wire "
    "for letting us reprint two articles, and to bytecraft.example and "
    "The Asm Grotto for sharing their tutors. To everyone who called "
    "Lantern BBS while this issue was being made and asked \"is it done "
    "yet?\". It is now.")
d.p("Grab a drink, turn the music up, and enjoy the issue.")
d.sign("qbit", "editor, vora #1")
d.write("editorial")
