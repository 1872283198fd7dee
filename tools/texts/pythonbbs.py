"""Builds content/pythonbbs.txt: "python bbs... when?", an opinion piece.

Dated winter 2024/25.  Python 2's end of life (1 January 2020) from the
Python wiki's notice; Debian 12 has no python2 package (apt-cache policy)."""

from textlib import Doc

# A small telnet node in Python; it was run and called before it went in.
BOARD = [
    'import asyncio',
    '',
    'IAC, SB, SE = 255, 250, 240',
    'WILL, WONT, DO, DONT = 251, 252, 253, 254',
    'ECHO, SGA = 1, 3',
    '',
    'async def read_line(reader, writer):',
    '    """Read one line typed by the caller, skipping telnet commands."""',
    '    line = bytearray()',
    '    while True:',
    '        b = (await reader.readexactly(1))[0]',
    '        if b == IAC:',
    '            cmd = (await reader.readexactly(1))[0]',
    '            if cmd in (WILL, WONT, DO, DONT):',
    '                await reader.readexactly(1)      # the option',
    '            elif cmd == SB:                      # skip to IAC SE',
    '                prev = 0',
    '                while True:',
    '                    c = (await reader.readexactly(1))[0]',
    '                    if prev == IAC and c == SE:',
    '                        break',
    '                    prev = 0 if prev == IAC else c',
    '            continue',
    '        if b in (10, 13):',
    '            if line:',
    '                writer.write(b"\\r\\n")',
    '                return line.decode("cp437")',
    '            continue',
    '        if b in (8, 127):                       # backspace',
    '            if line:',
    '                line.pop()',
    '                writer.write(b"\\b \\b")',
    '        elif 32 <= b < 255 and len(line) < 30:',
    '            line.append(b)',
    '            writer.write(bytes([b]))          # we echo, not the client',
    '',
    'async def session(reader, writer):',
    '    writer.write(bytes([IAC, WILL, ECHO, IAC, WILL, SGA]))',
    '    writer.write("\\x1b[1;36mLantern test node\\x1b[0m\\r\\n".encode("cp437"))',
    '    writer.write(b"Your handle: ")',
    '    try:',
    '        name = await read_line(reader, writer)',
    '        writer.write(("Hello, %s. Goodbye!\\r\\n" % name).encode("cp437"))',
    '        await writer.drain()',
    '    except asyncio.IncompleteReadError:',
    '        pass                                     # caller hung up',
    '    finally:',
    '        writer.close()',
    '',
    'async def main():',
    '    server = await asyncio.start_server(session, "127.0.0.1", 2323)',
    '    async with server:',
    '        await server.serve_forever()',
    '',
    'asyncio.run(main())',
]

d = Doc(accent=1, bright=9)
d.banner("python bbs", right=["|08import |14board",
                              "|01an opinion",
                              "|08by |09qbit"])
d.fade_rule()
d.tagline("batteries included, modem not")

d.p("Every few months some message base gets the post: \"I am going to "
    "write a BBS in Python.\" Cue a burst of enthusiasm, somebody "
    "suggests a name, somebody else argues about the name, and the thread "
    "goes quiet. I've been the guy suggesting the name. Twice. So: python "
    "bbs... when? Here's one sysop's take on why it hasn't happened in a "
    "big way yet, what it'd take, and why it's worth doing anyway.")

d.h("what the others are written in")
d.p("The boards people run today are a tour through the history of "
    "programming languages:")
d.pairs([
    ("Synchronet", "C and C++ at the core, with JavaScript for modules, "
     "menus and doors. Sysops extend it without touching the core."),
    ("Mystic BBS", "Pascal, built with Free Pascal, in the long tradition "
     "of Turbo Pascal boards such as Renegade and Telegard."),
    ("ENiGMA½", "JavaScript on Node.js, asynchronous from the ground up."),
    ("WWIV", "C++, grown from a DOS program into a modern open-source "
     "code base."),
], keywidth=13)
d.p("There have been Python boards. The best known, x/84, was built on "
    "Python 2 and has gone quiet; others live as hobby repositories that "
    "run one sysop's board and nobody else's. None of them became the "
    "thing new sysops reach for. That is not because Python cannot do it. "
    "It is because a BBS is a surprisingly large pile of small, fiddly, "
    "old protocols, and someone has to enjoy getting every one of them "
    "right.")

d.h("what a python bbs would need")
d.p("|15A network front.|07 Callers arrive over telnet, and more and more "
    "over SSH. Telnet looks trivial and is not: the board has to negotiate "
    "options with the client (it wants to do the echoing itself, switch "
    "off the old go-ahead signal, ask for the window size and the terminal "
    "type), and it has to filter the client's negotiation out of what the "
    "caller types. A byte 255 in the data must be sent twice, because 255 "
    "starts every telnet command; in code page 437, 255 is a real "
    "character, a blank that some art uses. The asyncio module in the "
    "standard library handles hundreds of connections in one process, and "
    "for SSH there is the asyncssh package.")
d.p("|15Terminal handling.|07 A board speaks bytes, not text. The art is "
    "code page 437, the callers' terminals may be set to CP437 or to UTF-8, "
    "and the board has to know which. Python ships a cp437 codec, which "
    "helps, and Python 3's strict split between bytes and str, which "
    "helps more than it hurts: every place where the board turns one into "
    "the other is a place where somebody had to decide the encoding.")
d.p("|15Menus, art and pipe codes.|07 Showing ANSI screens at a pace, "
    "reading SAUCE records, expanding pipe colour codes (the same kind "
    "this magazine's texts are written in) and menu definitions that a "
    "sysop can edit without writing Python.")
d.p("|15Users and security.|07 Accounts, levels, time limits, and "
    "passwords stored properly: a slow salted hash such as scrypt or "
    "PBKDF2, both in hashlib, never the password itself. Rate limits on "
    "logins, because the bots will find the port within hours.")
d.p("|15Message bases.|07 For the board's own messages, SQLite from the "
    "standard library is more than enough. To take part in FidoNet-style "
    "networks the board has to read and write the classic formats (JAM "
    "and Squish are the common ones), pack mail into packets and hand them "
    "to a mailer such as binkd. QWK packets for offline readers are a "
    "nice extra.")
d.p("|15Doors.|07 The part that decides whether sysops take a board "
    "seriously. A door is an external program that takes over the "
    "caller's session. The board writes a drop file (DOOR.SYS, "
    "DORINFO1.DEF or DOOR32.SYS) with the caller's name, time left and "
    "terminal type, starts the door, and connects its input and output to "
    "the caller. On Unix that means a pseudo-terminal (the pty module) "
    "for native doors, and an emulator such as DOSEMU or DOSBox with a "
    "virtual serial port and a FOSSIL driver for the classic DOS doors.")
d.p("|15Multinode everything.|07 Who is online, node-to-node messages, "
    "chat, paging the sysop. In a single asyncio process this part is "
    "actually easier than in the old one-process-per-node boards: all "
    "nodes share the same memory, so \"who is online\" is a dictionary.")

d.h("how little it takes to start")
d.p("To show that the first step really is small, here is a complete "
    "node that answers a telnet call, negotiates, asks for a handle with "
    "working backspace and says goodbye. It listens on port 2323 of the "
    "local machine only, and needs Python 3.7 or newer. We ran it and "
    "called it before printing it:")
d.code(BOARD, colour=11)
d.p("Everything else, from menus to doors, is built on those two "
    "functions: read what the caller typed, write bytes back. The rest is "
    "years of polish.")

d.h("why python is a good idea")
d.bullets([
    "|15It is readable.|07 A sysop who never wrote a line of code can "
    "open a module and guess what it does. That matters for a hobby that "
    "lives on sysops changing things.",
    "|15Batteries.|07 Networking, SQLite, hashing, TLS, encodings, "
    "subprocesses and pseudo-terminals are all in the standard library.",
    "|15Scripting for free.|07 Synchronet showed how much life a board "
    "gets when sysops can script it. In a Python board, the scripting "
    "language and the board's own language are the same.",
    "|15Speed is not the problem.|07 A board spends its life waiting for "
    "people to type. Even a slow interpreter is idle most of the time.",
])

d.h("and why it keeps going wrong")
d.bullets([
    "|12One blocking call freezes every node.|07 In an asyncio board, a "
    "time.sleep(), a slow database query or a big file read done the "
    "ordinary way stops all callers at once, not just one. Everything "
    "slow has to be awaited or pushed to a thread.",
    "|12Python 2 is gone.|07 End of life on 1 January 2020, and Debian "
    "12 doesn't even package a python2. Anything new is Python 3, and "
    "the old Python 2 boards will not move across by themselves.",
    "|12Deployment.|07 A board should run for years on a box in a "
    "cupboard. That means a virtual environment, pinned dependencies and "
    "a plan for upgrading Python itself. Read k0da's \"beware of "
    "colourama\" in this issue before you install anything from PyPI on a "
    "machine that faces the internet.",
    "|12Do not run it as root.|07 Telnet's port 23 needs privileges on "
    "Unix. Run the board on a high port as its own user and let the "
    "firewall forward port 23 to it. A bug in a board running as root is "
    "a bug in your whole server.",
    "|12The old formats.|07 JAM, drop files, FOSSIL quirks, CP437 "
    "corner cases: none of it is hard, all of it is tedious, and all of it "
    "has to be right before a sysop trusts the board with their callers.",
])

d.h("so, when?")
d.p("When somebody does the boring parts. The exciting parts (a modern "
    "async core, a clean plug-in system, menus in plain files) take a "
    "weekend. The drop files, the message-base formats and the door "
    "bridge take a year of evenings. If that somebody is you, start with "
    "the node above, put it in public version control, and tell us on "
    "Lantern BBS, telnet://lantern.example:2323. We will be your first "
    "callers, and your first bug reports.")
d.sign("qbit")
d.write("pythonbbs")
