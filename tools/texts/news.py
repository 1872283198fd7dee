"""Builds content/news.txt: "news from the scene", the issue's news column."""

from textlib import Doc

d = Doc(accent=3, bright=11)
d.banner("da news", right=["|08vora |15#1 |08news desk",
                           "|03gathered this season",
                           "|08by |11qbit"])
d.fade_rule()
d.tagline("all the gossip that fits in eighty columns")

d.p("Welcome to the news column, the part of a disk mag that goes stale "
    "fastest and gets read first. Everything below was collected this "
    "season from message bases, chat logs, party reports and the odd "
    "conversation at three in the morning. Where a thing is a rumour it "
    "says so. Where it is a fact about real software we have kept it to "
    "what you can check for yourself, because nothing ages worse than a "
    "version number in a news column.", after=1)

d.h("the state of the boards")
d.p("The short version: the boards are not dead, they just moved. The "
    "modem in the closet has become a telnet port on a small server, and "
    "the phone bill that used to end a love affair with a board in another "
    "city has become nothing at all. A reader in one country can be on a "
    "board in another in the time it takes to type an address. That changes "
    "what a local board is, but not what makes a good one: a sysop who "
    "cares, callers who post, and a reason to come back tomorrow.")
d.p("We keep hearing the same story from new sysops: they ran a board as "
    "teenagers, they found an old backup of their menus, and now the whole "
    "thing runs on a single-board computer the size of a cigarette pack. If "
    "that is you, the tutors section of this issue has a walk-through for "
    "putting ENiGMA½ on a Raspberry Pi (\"enigma bbs installation in "
    "rpi\"), and the Mystic crowd gets the \"webapps\" tutorial.")

d.h("software watch")
d.p("A quick tour of the big names. No version numbers, on purpose: look "
    "at the projects' own pages before you install, and read their change "
    "notes before you upgrade a board that people rely on.")
d.pairs([
    ("Synchronet", "still under active development, still the board with "
     "the longest feature list, and scriptable in JavaScript, which means "
     "a lot of new modules are written by sysops rather than by the core "
     "team."),
    ("ENiGMA½", "the modern one: written for Node.js, happy on small "
     "hardware, with proper support for ANSI art, doors and message "
     "networks. Its development happens in the open and moves quickly."),
    ("Mystic BBS", "the favourite of a lot of art-heavy boards. Its "
     "menus and themes are what many newer sysops learn on."),
    ("WWIV", "the old warhorse, open source for some years now and kept "
     "going by volunteers. Our article \"zipslip and wwiv\" in this issue "
     "talks about one of the dangers every upload section shares."),
], keywidth=13)
d.p("There are more, and some of the small ones are lovely. If you run a "
    "board on software we did not name, write in and tell us why.")

d.h("net news")
d.p("FidoNet is still there, decades after its first nodes dialled each "
    "other in the night, with a nodelist, echomail and netmail that move "
    "the way they always did: packets handed from system to system. Next "
    "to it, a handful of younger hobby networks run on the same FidoNet "
    "technology, and most modern boards can toss mail for several "
    "networks at once. If your board feels quiet, joining an echo or two "
    "is the fastest cure we know.")
d.p("Offline reading is having a small comeback as well. QWK packets, "
    "the old trick of downloading your new mail in one go and answering it "
    "at leisure, turn out to suit people who read on trains just as well "
    "as they suited people who paid by the minute.")

d.h("art packs")
d.p("The packs are where the heart of the scene still beats loudest. "
    "Fresh this season:")
d.bullets([
    "|15Dusk Collective|07 put out their fourth pack, \"salt\". Lots of "
    "cold blue logos, two full-screen pieces that scroll for days, and a "
    "run of tiny ASCII headers that you will see on every second board by "
    "winter.",
    "|15Soft Static|07, the group our own umbra draws with, released a "
    "small pack of board menus, all of them made to be read in 80 by 25 "
    "and all of them with a plain ASCII version alongside. More of this, "
    "please.",
    "|15Nullpoint|07 made a joke pack of ANSI drawn only with the four "
    "shade characters and no solid blocks. It should not work. It works.",
    "|15pixelgrit|07 is new, three members, one pack, and a lot of "
    "promise. Their first release leans on half blocks for pixel-style "
    "drawings; see our \"8bit-ish graphic style\" article for why that "
    "looks so good.",
])
d.p("A word to packers: add a FILE_ID.DIZ, keep the SAUCE records filled "
    "in, and credit everyone. A pack that cannot be searched for in ten "
    "years' time is a pack half lost.")

d.h("party notes")
d.p("The big demoparties still draw the crowds: Revision, held over the "
    "Easter weekend in Saarbrücken, is the one most people mean when "
    "they say \"the party\", and the smaller weekend parties all over "
    "Europe keep the oldschool compos alive. The reports we received this "
    "season came from the smaller end, which is where the fun is:")
d.bullets([
    "|15Lampfest|07 (a cellar, forty people, one projector) ran an ANSI "
    "compo with nine entries and a \"text mode demo\" compo that was won by "
    "a production using nothing but colour changes on a screen of shade "
    "characters. The organisers want more entries from outside their town "
    "next time; remote entries are accepted.",
    "|15Byte Harbour|07 added a fast music compo: the theme and the "
    "sample set are announced on site, and you have two hours. Four of "
    "the entries were better than anything the regular music compo had.",
    "|15Winter Static|07, the tiny party run by the Soft Static crew, is "
    "announced for the cold months. Expect an art compo, a tracked music "
    "compo and a lot of soup.",
])

d.h("boards to call")
d.p("Every one of these answered when we called this season. Be nice, "
    "read the rules before you post, and remember that a sysop pays for "
    "the box your messages live on.")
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
d.p("Want your board on the list? Leave a message to qbit on Lantern BBS "
    "with the address, the hours it is up, and one sentence about what "
    "makes it different. \"We have files\" is not a sentence.")

d.h("the rumour mill")
d.p("Take all of this with the usual bag of salt.", colour=8)
d.bullets([
    "Word is that the Dusk Collective and Soft Static are talking about a "
    "joint pack. Both sides deny it, which in our experience means it is "
    "half finished.",
    "Somebody on the Northern Relay echoes claims to have a working "
    "backup of a board that went down in the nineties, message bases and "
    "all, and is asking old callers whether they want their posts kept or "
    "removed before it goes back online. That is the right question to "
    "ask, and we hope others copy it.",
    "Basement Nine's door league has a new champion, and the old one has "
    "demanded a recount. The sysop has pointed out that there is nothing "
    "to count.",
])

d.h("shout-outs and classifieds")
d.raw("  |08Short messages from readers. Send yours in for the next issue.")
d.blank()
d.pairs([
    ("WANTED", "a working 3.5\" drive for an old laptop, and somebody who "
     "knows why it beeps twice. Ask for \"rook\" on Cold Solder."),
    ("OFFER", "a box of manuals for DOS-era software, free to anyone who "
     "collects. Leave mail to \"tessel\" on Lantern BBS."),
    ("LOOKING", "for a musician for a small intro. Four channels, two "
     "minutes, no fee but eternal fame. Contact \"glim\" on Basement "
     "Nine."),
    ("HELLO", "to everyone who called The Guest Room during the long "
     "storm night when the power was out everywhere but the server "
     "room. You know who you are."),
    ("THANKS", "to the three people who sent in corrections to the "
     "board list before it went out. Keep them coming."),
], keywidth=10, keycolour=14)

d.h("next time")
d.p("More boards, more packs, more parties, and hopefully your news "
    "instead of ours. The deadline for the next issue is whenever we are "
    "ready, which is the traditional deadline of the scene.")
d.sign("qbit")
d.write("news")
