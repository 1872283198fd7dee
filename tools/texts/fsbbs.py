"""Builds content/fsbbs.txt: "dark web? dark bbs?", an opinion piece.

Dated winter 2024/25.  The end of version 2 onion services (Tor 0.4.5.11
and 0.4.6.8, 26 October 2021) is from the changelog of Debian 12's tor."""

from textlib import Doc

d = Doc(accent=8, bright=7, hilite=15)
d.banner("dark bbs?", ramp=(7, 8, 8),
         right=["|08lights off,", "|07doors open?", "|08by |15qbit"])
d.fade_rule()
d.tagline("on hidden boards, then and now")

d.p("Say \"dark web\" to most people and they picture a basement full of "
    "hooded figures selling things you shouldn't buy. Say \"dark board\" "
    "to an old caller and they smile, because they remember a phone number "
    "written on the back of a receipt, passed on by a friend of a friend, "
    "that you were told never to give to anyone. Same idea both times: a "
    "place you can only reach if you know how. So what does that idea "
    "look like for a board in 2024? Let's find out, and put one on an "
    "onion while we're at it.")

d.h("boards were dark first")
d.p("Long before the web, most boards were public in a very simple way: "
    "the number was in a list, the FidoNet nodelist carried it around the "
    "world, and anyone with a modem could call. But there was always "
    "another layer.")
d.bullets([
    "Unlisted numbers that only travelled by word of mouth.",
    "Private boards where a new caller needed someone to vouch for them, "
    "and the sysop called back on the number you gave to check that you "
    "were who you said you were.",
    "Boards behind a boring front: a public door for everyone, and a "
    "second login that most callers never learned existed.",
    "Boards that were only up at night, when the family phone line was "
    "free.",
])
d.p("Most of that darkness was harmless. People wanted a small room with "
    "people they trusted, away from the lamers. Some of it wasn't: "
    "pirated software, stolen calling-card numbers and worse were traded "
    "on exactly such boards. And the law noticed. In 1990 the United "
    "States Secret Service ran Operation Sundevil, a wave of raids in "
    "which computers and whole boards were seized. Plenty of people lost "
    "machines who had done little or nothing wrong, which is its own sad "
    "story, but the lesson every sysop took from it was clear: hidden "
    "never meant invisible.")

d.h("what an onion service is")
d.p("Tor is a network of volunteer relays. A connection through Tor hops "
    "across three of them, wrapped in layers of encryption, so that no "
    "single relay knows both who you are and where you're going. An "
    "onion service turns this around: a server that's reachable only "
    "through Tor, under an address ending in .onion that's derived from "
    "the service's own key. Addresses are 56 characters long these days: "
    "the old version 2 services were switched off for good in October "
    "2021, by Tor 0.4.5.11 and 0.4.6.8.")
d.p("For a board, that gives some useful properties:")
d.bullets([
    "|15The server's address stays hidden.|07 Callers never learn the "
    "IP of the machine, and the machine never learns theirs.",
    "|15No open port.|07 The service connects out to the Tor network, "
    "so it works behind a home router without any port forwarding.",
    "|15Encrypted end to end.|07 Even plain telnet, which sends "
    "everything including your password in the clear, is protected inside "
    "Tor all the way to the service.",
    "|15Not an exit relay.|07 Running an onion service doesn't make "
    "your machine a gateway for other people's traffic to the wider "
    "internet. That's a different job with different risks.",
])

d.h("putting a board behind an onion")
d.p("This is ordinary system administration, and the Tor "
    "project documents it well. In short: install tor from your "
    "distribution's packages, and add two lines to its configuration file "
    "(torrc), one naming a directory for the service's keys and one "
    "connecting a port of the service to the board:")
d.code([
    "HiddenServiceDir /var/lib/tor/bbs/",
    "HiddenServicePort 23 127.0.0.1:2323",
], colour=7)
d.p("Restart tor, and the service's address appears in the file "
    "\"hostname\" in that directory. Callers then use a Tor-aware client, "
    "for example \"torsocks telnet\" followed by the address and port 23. "
    "A web browser built for Tor won't speak telnet.")
d.p("|15Three things that matter more than the two lines:|07", after=0)
d.blank()
d.pairs([
    ("listen", "let the board listen on 127.0.0.1 only. A board that also "
     "answers on the machine's public address can be found there, and "
     "the hiding is over."),
    ("leaks", "every caller now seems to come from 127.0.0.1. Switch off "
     "anything that shows or logs the server's real name, address or "
     "location, and check your menus and bulletins for the same."),
    ("keys", "the key files in that directory are the service's "
     "identity. Whoever has them can pose as your board. Back them up "
     "somewhere safe and readable by no one else."),
], keywidth=9)

d.h("do you even need one?")
d.p("Be honest about what you're after. If the worry is that passwords "
    "cross the internet in the clear, offer SSH next to telnet: every "
    "serious board package can do it, callers need nothing new, and the "
    "board stays easy to find. An onion service is for the case where the "
    "addresses themselves are the secret, the caller's, the server's, or "
    "both.")
d.p("You can also do both: a public board with an onion door for the "
    "callers who want it. Their location stays hidden from you, and "
    "anyone watching their line sees Tor, not your board. It no longer "
    "hides the server, of course, because the same board is sitting in "
    "plain view next door.")

d.h("running the room")
d.p("An onion board's still a board, and it lives or dies by its sysop. "
    "Hiding the address changes who dares to call, not how much work the "
    "place is. What I've learned from the two I've run:")
d.bullets([
    "|15Text is easy, files are hard.|07 One sysop can keep a chat-and-"
    "messages board tidy in ten minutes a night. An anonymous upload "
    "section is a second job. If you can't look at every file, don't "
    "open one.",
    "|15Write the rules in the logon screen.|07 Anonymous callers read "
    "them exactly once, so make that once count, and then actually "
    "delete what breaks them.",
    "|15Keep few logs, and say which.|07 What you don't store can't leak. "
    "Put a line in the bulletins saying what you keep and for how long; "
    "callers notice.",
    "|15Vouching still works.|07 The old trick from the unlisted-number "
    "days (new callers need somebody to speak for them) works on an onion "
    "just as well, and it keeps the room small.",
])

d.h("don't oversell it")
d.p("An onion hides network addresses. It doesn't hide a caller who uses "
    "the same handle everywhere, mentions their home town, or posts at "
    "the same hour every evening. It doesn't protect anybody from a sysop "
    "who reads private mail, or from board software with a hole in it. "
    "Say so in your welcome screen. A board that promises perfect "
    "anonymity is a board that's going to disappoint somebody.")

d.h("so, dark bbs?")
d.p("If you've got a reason, sure: a room for people who want one, "
    "reachable without a public address, with a sysop who knows what's "
    "going on in it. And if the reason is that it sounds cool, well, "
    "that's how half the boards of 1992 got started too. Just remember "
    "the old hidden boards were worth calling because of the people on "
    "them, not because they were hard to find. A good board is lit from "
    "inside.")
d.p("Lantern BBS is on the ordinary internet, in plain sight, at "
    "telnet://lantern.example:2323. Come and argue with this article "
    "there.", colour=8)
d.sign("qbit")
d.write("fsbbs")
