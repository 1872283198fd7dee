"""Builds content/editorial.txt: the editorial of issue #1, by qbit.

Issue #1 is dated winter 2024/25: after Node.js 22 became the LTS line the
ENiGMA tutor asks for, with Debian 12 (gcc 12.2.0-14, nasm 2.16.01-1,
dosbox 0.74-3-4) the current Debian.  The news it sums up is checked in
news.py."""

from textlib import Doc

d = Doc(accent=6, bright=14)
d.banner("vora #1", right=["|08the |14editorial",
                           "|06welcome aboard",
                           "|08by |14qbit"])
d.fade_rule()
d.tagline("a disk magazine, minus the disk")

d.p("Hi. Pull up a chair. This is VORA #1, winter 2024/25.")
d.p("If you're old enough you remember how this worked. A mag came on a "
    "floppy, or you leeched it off a board at two in the morning, and it "
    "wasn't something you read so much as something you |15ran|07. A "
    "logo that drew itself line by line, a tracker tune you still hum "
    "without knowing where it came from, a light bar, and articles by "
    "people who knew exactly three things about journalism and a hundred "
    "about their machine. The spelling was awful and we read every "
    "byte.")
d.p("VORA's that, for the terminal. One binary, everything inside: art "
    "by umbra, five tracks fermata wrote for this issue, ten articles, nine "
    "tutors and this ramble. No browser, no account, no feed that wants "
    "your evening. You, eighty columns, a blinking cursor. Lovely.")

d.h("why a disk mag, why now")
d.p("Because the terminal's the last place where text still rules. "
    "Everybody who works with computers has one open all day. It's fast, "
    "it's quiet, and it doesn't care what year it is. A file of text and "
    "colour codes written today will still open in twenty years. Try "
    "saying that about your favourite web page from 2008.")
d.p("And because the scene never went away, whatever your cousin says. "
    "FreeDOS turned thirty in June. Revision did its Easter weekend "
    "again, Meteoriks and all. Synchronet swapped the binary config files "
    "it had carried since 1994 for plain ini files. Boards answer on telnet ports, "
    "packs keep coming, people write door games and demos for machines "
    "older than they are. They deserve a mag that "
    "looks like them. This is our go.")

d.h("in this issue")
d.raw("  |14articles")
d.blank()
d.pairs([
    ("news from the scene", "boards, packs, parties and rumours, and a "
     "list of boards to call this season."),
    ("dos in 2018?", "who still runs DOS, why, and how to do it on "
     "today's machines. Old title, fresh answers."),
    ("Interview with Guestchat", "a night in the teleconference with the "
     "sysop of a board built for talking."),
    ("8bit-ish graphic style", "small palettes, dithering and half "
     "blocks, with pictures drawn right in the viewer."),
    ("python bbs... when?", "what a BBS written in Python would need, "
     "and a working telnet node to start from."),
    ("dark web? dark bbs?", "hidden boards then and now, and how to put "
     "yours on an onion address."),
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
    ("fire demo", "by our guest emberly, in C and in DOS"),
    ("lines and circles", "by our guest arcturus"),
    ("framebuffer graphics for rpi", "by qbit"),
    ("\"webapps\" with mystic bbs", "by qbit"),
], keywidth=32)
d.p("The tutors wear their level in the menu: [bgn] if you're new, "
    "[avg] for the middle ground, [adv] when you feel like sweating.")
d.p("Most of them say what they were run on, and that's a "
    "Debian 12 \"bookworm\" box (gcc 12.2, NASM 2.16.01, DOSBox 0.74-3), "
    "and the output you see is what came back; where a step couldn't be "
    "run here (on a Pi, in a closed-source board), the tutor tells you. "
    "If yours differs, tell us. Politely, if you can manage it.")

d.h("finding your way around")
d.p("Arrow keys, Enter and ESC get you everywhere. The rest of the keys "
    "live in one place: press |14H|07 in any menu for the help screen "
    "umbra drew for them, or |14F1|07 while you're reading. Start the "
    "mag with |14--help|07 for the command-line switches.")

d.h("your turn")
d.p("A mag's only as good as the people who write for it, and a first "
    "issue is mostly its editor talking to the mirror. That's got to "
    "change. Send articles, tutors, board reviews, ANSI and ASCII, "
    "tracked music, letters, flames, corrections and rumours (marked as "
    "rumours, please). You don't need to be an expert. You need to care "
    "about something and be daft enough to write it down.")
d.p("Everything goes to qbit on Lantern BBS, telnet://lantern.example:2323. "
    "The mag's page is https://vora.example, and yes, it's mostly a "
    "download link.")

d.h("thanks")
d.p("To |14umbra|07 for the logo and every screen in here, in block "
    "graphics and plain ASCII, and for putting up with an editor who kept "
    "saying \"one more pixel\". To |14emberly|07 for the fire demo and "
    "|14arcturus|07 for lines and circles, two tutors that made me want "
    "to code an intro again. To |14k0da|07 and Phosphor Wire for letting "
    "us reprint two articles, and to bytecraft.example and The Asm Grotto "
    "for sharing their tutors. And to everyone on Lantern who asked \"is "
    "it done yet?\" every single night. It's done. Stop asking.")
d.p("Grab a drink, turn the music up, enjoy the issue.")
d.sign("qbit", "editor, vora #1")
d.write("editorial")
