"""Builds content/news.txt: "news from the scene", the issue's news column.

Issue #1 is dated winter 2024/25.  The releases, dates and versions named
here are checked: FreeDOS's birthday from Jim Hall's own announcement on the
freedos-devel list (29 June 1994, "29 years ago today" on 29 June 2023) and
1.3 from the project's "FreeDOS v1.3 Release" tags (February 2022); DOSBox
0.74-3 from the NEWS file and Debian changelog of Debian 12's dosbox package
(0.74-3-1 on 18 July 2019, 0.74-3-4 in bookworm); AnsiLove/C from the
changelog of Debian 12's ansilove package (4.1.6, -S since 4.1.3);
Synchronet v3.20's ini files and the v3.20b banner (Jan-2025) from the
Synchronet wiki; ENiGMA's Node.js v22 from its manual installation page and
Debian 12's nodejs 18 from apt; Revision 2024's dates and events from
its own site (The Meteoriks on Friday 29 March); Easter 2024 computed."""

from textlib import Doc

d = Doc(accent=3, bright=11)
d.banner("da news", right=["|08vora |15#1 |08news desk",
                           "|03winter 2024/25",
                           "|08by |11qbit"])
d.fade_rule()
d.tagline("all the gossip that fits in eighty columns")

d.p("The news column: the part of a disk mag that goes stale fastest and "
    "gets read first. Everything here was scraped together between Easter "
    "2024 and the first days of 2025 from message bases, chat logs, "
    "changelogs, wiki banners and the odd conversation at three in the "
    "morning. Rumours are marked as rumours. Everything else has a date on "
    "it, so in five years you can laugh at how old it all is.")

d.h("the big one: freedos turns thirty")
d.p("On |1529 June 1994|07 Jim Hall posted an announcement for a "
    "\"PD-DOS\" project, because Microsoft had made it plain that DOS "
    "wasn't going to be around much longer. It got renamed FreeDOS, and "
    "on |1529 June 2024|07 it turned thirty. Thirty! It's older than some "
    "of the people writing for this mag, and it's still going. The "
    "current release is |151.3|07, "
    "tagged across the project's repositories in |15February 2022|07, and "
    "it's what still boots the BIOS flash sticks, the old lab PCs and the "
    "virtual machines of half the people reading this.")
d.p("What you actually do with it is in our \"dos in 2018?\" article "
    "(yes, the title's a fossil, read it anyway) and in the \"floppy "
    "memories\" tutor, which makes and boots 1.44 MB images and shows "
    "the shape of a FreeDOS install in QEMU.")

d.h("software watch")
d.pairs([
    ("DOSBox", "still |150.74-3|07, the security release: it fixed the "
     "batch-file line overflow (CVE-2019-7165) and stopped DOS programs "
     "from reading /proc (CVE-2019-12594). Debian unstable got it on |1518 "
     "July 2019|07 and Debian 12 ships 0.74-3-4, which is exactly the one "
     "that printed \"Copyright 2002-2019\" in our fire demo tutor. No "
     "new upstream version since, as far as Debian's changelog knows, and "
     "its last entry is from October 2021. The forks (DOSBox-X for the "
     "completists, DOSBox Staging for the shiny) keep going their own "
     "way."),
    ("AnsiLove/C", "the ANSI-to-PNG converter behind a lot of pack "
     "archives' previews. Debian 12 has |154.1.6|07. Packers, mind the "
     "change from 4.1.3: the SAUCE record's iCE colour flag only counts "
     "when you pass |15-S|07 (or force iCE with |15-i|07), so a preview "
     "with dull backgrounds means you forgot the flag, not that umbra "
     "forgot the SAUCE."),
    ("Synchronet", "v3.20 threw out the binary .cnf config files that "
     "had been with it since v2.0 back in 1994 and moved to plain .ini "
     "files; |15jsexec update|07 converts the old ones for you. As we "
     "went to press the wiki's banner was announcing |15v3.20b|07 for "
     "Win32, dated |15January 2025|07. The feature list keeps getting "
     "longer, and so does the wiki."),
    ("ENiGMA\u00bd", "the Node.js board, happy on a Pi, proper about ANSI "
     "art, doors and message networks. Its manual now asks for Node.js "
     "|15v22 LTS|07 or newer, while Debian 12 ships |15Node.js 18|07 in "
     "its own archive, so it's nvm time. Our \"enigma bbs installation in "
     "rpi\" tutor walks you through it."),
    ("Mystic BBS", "still the art boards' favourite, and its themes are "
     "what half the new sysops learn on. Closed source, so we don't "
     "print version gossip we can't check; the \"webapps\" tutor puts "
     "one in a browser tab."),
    ("WWIV", "the old warhorse, open source and run by volunteers. Our "
     "\"zipslip and wwiv\" piece is about a hole every upload section "
     "shares, and the 2018 disclosure that gave it a name."),
], keywidth=13)
d.p("Running something we didn't name? Write in and tell us why it's "
    "better. We'll print the good flames.")

d.h("party notes")
d.p("|15Revision 2024|07 did Easter the way it always does, from "
    "|15Good Friday, 29 March|07. The Meteoriks, the "
    "scene's own awards for the prods of 2023, were handed out on the "
    "Friday night at eight, and the Shader Showdown ran three-way: three "
    "coders on stage per round, 25 minutes, GLSL from scratch, the crowd "
    "voting. There was a TIC-80 jam on top, and a Shader Royale for the "
    "people watching from home. The compos are on the usual archives. Go "
    "and watch the 4k intros before you say anything about \"kids these "
    "days\".")
d.p("The reports that landed in our inbox came from the small end, which "
    "is where the fun is:")
d.bullets([
    "|15Lampfest|07 (a cellar, forty people, one projector) ran an ANSI "
    "compo with nine entries and a text-mode demo compo, won by a prod "
    "that did nothing but swap colours on a screen full of shade "
    "characters. It shouldn't have worked. Remote entries welcome next "
    "year.",
    "|15Byte Harbour|07 added a fast music compo: theme and sample set "
    "announced on site, two hours on the clock. Four of the entries beat "
    "everything in the regular music compo. Make of that what you will.",
    "|15Winter Static|07, the tiny one run by the Soft Static crew, is "
    "on right now, for the cold months. Art compo, tracked music compo, "
    "a lot of soup.",
])

d.h("net news")
d.p("FidoNet's still there, decades after its first nodes dialled each "
    "other in the night: nodelist, echomail, netmail, packets handed "
    "from system to system like always. Next to it, a handful of younger "
    "hobby nets run on the same FTN plumbing, and any modern board can "
    "toss mail for several at once. Quiet board? Join an echo or two. "
    "Fastest cure we know.")
d.p("QWK's having a moment too: grab all your new mail in one packet, "
    "answer it offline, upload the replies. Turns out it suits people on "
    "trains as well as it suited people paying by the minute. Synchronet "
    "keeps \"QWK Packet Networks\" right next to FidoNet in its SCFG "
    "Networks menu.")

d.h("art packs")
d.p("Packs are where the scene's heart still beats loudest. Fresh this "
    "year:")
d.bullets([
    "|15Dusk Collective|07 dropped their fourth pack, \"salt\": cold blue "
    "logos, two full-screeners that scroll for days, and a run of tiny "
    "ASCII headers you'll see on every second board by spring.",
    "|15Soft Static|07, umbra's crew, put out a small pack of board "
    "menus, every one made for 80 x 25 and every one with a plain ASCII "
    "version next to it. More of this, please.",
    "|15Nullpoint|07 did a joke pack drawn only with the three shade "
    "characters and blanks, no solid blocks. Twelve screens of fog, and "
    "by the third you start seeing faces in it.",
    "|15pixelgrit|07 are new: three members, one pack, a lot of promise, "
    "and half-block pixel drawings that made us write \"8bit-ish graphic "
    "style\".",
])
d.p("Packers: FILE_ID.DIZ in every zip, SAUCE filled in, everyone "
    "credited. A pack nobody can search for in ten years is half lost. "
    "And pass AnsiLove its -S, or your bright backgrounds come out dull "
    "in the preview.")

d.h("boards to call")
d.p("Every one of these answered when we rang this season. Read the "
    "rules before you post: the sysop pays for the box your messages "
    "live on.")
d.box("boards to call", [
    "|15Lantern BBS      |11telnet://lantern.example:2323",
    "|08                 the home of vora; files, art, feedback",
    "|15The Guest Room   |11telnet://guestroom.example:2300",
    "|08                 chat all night; see our interview",
    "|15Cold Solder      |11telnet://coldsolder.example:23",
    "|08                 electronics, repair logs, old schematics",
    "|15Northern Relay   |11telnet://northrelay.example:6023",
    "|08                 message networks, big echo area list",
    "|15Basement Nine    |11telnet://basement9.example:2323",
    "|08                 door games; the league starts monthly",
    "|15Quiet Machine    |11telnet://quietmachine.example:2525",
    "|08                 ASCII only, no colour, slow and calm",
], colour=3, textcolour=7)
d.p("Want yours on the list? Leave qbit a message on Lantern with the "
    "address, the hours it's up, and one sentence about what makes it "
    "different. \"We have files\" isn't a sentence.")

d.h("the rumour mill")
d.p("Salt. Bag of. Usual.", colour=8)
d.bullets([
    "Word is Dusk Collective and Soft Static are cooking a joint pack. "
    "Both sides deny it, which in our experience means it's half done.",
    "Somebody on the Northern Relay echoes says they've got a working "
    "backup of a board that went dark in the nineties, message bases and "
    "all, and they're asking the old callers whether to keep their posts "
    "before it goes back up. Class act.",
    "Basement Nine's door league has a new champion, and the old one's "
    "demanding a recount. The sysop points out there's nothing to count.",
])

d.p("And the quote of the season, lifted from Lantern's teleconference "
    "at 02:40 on Saturday 29 June, spelling left as found:")
d.raw("    |08<|11tessel|08> |07freedos is 30 today")
d.raw("    |08<|11glim|08> |07whats new")
d.raw("    |08<|11tessel|08> |07the 0")
d.raw("    |08<|11glim|08> |07worth the 30 year wait then")
d.blank()

d.h("shout-outs and classifieds")
d.raw("  |08Short messages from readers. Send yours in for #2.")
d.blank()
d.pairs([
    ("WANTED", "a working 3.5\" drive for an old laptop, and somebody who "
     "knows why it beeps twice. Ask for \"rook\" on Cold Solder."),
    ("OFFER", "a box of DOS-era software manuals, free to a collector. "
     "Mail \"tessel\" on Lantern BBS."),
    ("LOOKING", "for a musician for a small intro. Four channels, two "
     "minutes, no fee but eternal fame. \"glim\" on Basement Nine."),
    ("HELLO", "to everyone who sat in The Guest Room the storm night the "
     "power was out everywhere but the server room. You know who you are."),
    ("THANKS", "to the three people who sent corrections to the board "
     "list before it went out. Keep 'em coming."),
], keywidth=10, keycolour=14)

d.h("next time")
d.p("More boards, more packs, more parties, and with luck your news "
    "instead of ours. Deadline for #2: when it's done, the scene's "
    "oldest tradition.")
d.sign("qbit")
d.write("news")
