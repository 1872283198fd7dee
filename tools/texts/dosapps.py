"""Builds content/dosapps.txt: "dos in 2018?", why DOS software lives on.

The menu keeps the old title; the text is dated winter 2024/25.  DOSBox
0.74-3 from Debian 12's dosbox package (NEWS, changelog: 0.74-3-4);
FreeDOS 1.3 from the project's "FreeDOS v1.3 Release" tags (February 2022)
and its birthday from Jim Hall's freedos-devel post (29 June 1994)."""

from textlib import Doc

d = Doc(accent=6, bright=14)
d.banner("dos 2024?", right=["|08C:\\>|07 ver",
                             "|06still here",
                             "|08by |14qbit"])
d.fade_rule()
d.tagline("a prompt, a blinking cursor and nothing else on the screen")

d.p("Every few months somebody on a message base asks the question in the "
    "title, usually with a sneer attached: who on earth still runs DOS? "
    "Honest answer: more people than you'd think, for better reasons than "
    "you'd think, and most of them aren't in it for the nostalgia alone. "
    "I asked around. Here's who they are, how they do it on a machine "
    "bought this decade, and where it all stops being fun.")
d.p("And yes, the menu says 2018. That's when I wrote the first draft "
    "of this for Lantern's bulletins, and the title stuck like a label on "
    "an old floppy. Everything below is as of winter 2024/25. The "
    "question hasn't aged a day; the answers got better.", colour=8)

d.h("who still runs it, and why")
d.p("|15Games and demos.|07 The obvious one. A huge body of PC games and "
    "most of the classic PC demos were made for DOS, and the way they look "
    "and sound only comes out right on a DOS machine, real or emulated. "
    "No remaster has ever quite matched the feel of the original running "
    "at the speed it was meant to.")
d.p("|15Focus.|07 This is the one that surprises people. A DOS word "
    "processor does one thing. There's no browser behind it, no "
    "notification sliding in from the corner, no update nagging you. "
    "Writers who grew up on WordPerfect 5.1 still talk about the white "
    "letters on the blue screen, the function-key template lying above the "
    "keyboard, and Reveal Codes (Alt+F3), which showed exactly what the "
    "document was made of. Some of them never left, and some are coming "
    "back on purpose: a machine that can't distract you is worth a lot "
    "when you have a chapter to finish.")
d.p("|15Machines that can't be replaced.|07 In workshops and labs, DOS "
    "software still drives machine tools, measuring gear, test rigs and "
    "older industrial controllers. The program talks to a special card or "
    "to a serial port with timing that nobody dares touch, the machine "
    "costs more than a house, and the vendor stopped existing years ago. "
    "Replacing the PC means re-validating the whole line. Keeping an old "
    "PC, or a newer one that still boots DOS, alive is simply cheaper.")
d.p("|15Firmware and repair.|07 A bootable FreeDOS stick is still one of "
    "the standard ways to run a BIOS flash tool, a disk vendor's diagnostic "
    "or a network card's setup utility. Some PC makers have shipped "
    "machines with FreeDOS preinstalled, for buyers who bring their own "
    "operating system.")
d.p("|15Old data.|07 A file written by a program from 1991 is best read by "
    "that program. Converters get most of the way; the original gets all "
    "of it, including the odd formatting code that a converter silently "
    "drops.")
d.p("|15Learning.|07 DOS is small enough to understand completely. There "
    "is a program, there's the machine, and there's very little in "
    "between. Writing to video memory, hooking an interrupt or putting "
    "the card into a 320 by 200 graphics mode teaches you things about a "
    "computer that a modern system politely hides. Our tutors \"fire "
    "demo\" and \"lines and circles\" live in exactly that world.")

d.h("how to run it today")
d.pairs([
    ("DOSBox", "an emulator of a whole DOS PC, made first of all for "
     "games. It brings its own DOS, emulates the classic sound cards and "
     "graphics modes, and runs almost everywhere. The easiest start. The "
     "current release is 0.74-3 from 2019, a security release; Debian 12 "
     "ships it as dosbox 0.74-3-4, and it's the one our fire demo tutor "
     "runs its .COM in."),
    ("DOSBox-X", "a fork that aims at completeness and accuracy: more "
     "hardware, more machine types, more settings, and features the "
     "original left out on purpose. The better choice when an application, "
     "not a game, misbehaves under plain DOSBox."),
    ("FreeDOS", "a free, DOS-compatible operating system under the GPL. "
     "It boots real hardware that still has a BIOS (or a UEFI firmware with "
     "the legacy mode switched on) and runs fine in a virtual machine such "
     "as QEMU or VirtualBox. The current release is 1.3, from February "
     "2022, and the project itself turned thirty on 29 June 2024."),
    ("dosemu2", "on Linux, runs DOS and its programs much closer to the "
     "host than a full emulator, with host folders as DOS drives."),
    ("real iron", "an old PC from a flea market. Nothing beats it for "
     "timing-sensitive software and for the sound of a real floppy drive. "
     "See our tutor \"floppy memories\"."),
], keywidth=11)

d.p("A first session in DOSBox looks like this. The \"mount\" command "
    "makes a folder of your machine appear as drive C: inside DOS:")
d.code([
    "Z:\\> mount c /home/you/dos",
    "Z:\\> c:",
    "C:\\> cd wp51",
    "C:\\WP51> wp",
])
d.p("Put the same lines in the [autoexec] section at the end of DOSBox's "
    "configuration file and they run at every start. A few keys worth "
    "knowing in DOSBox: Ctrl+F10 catches and releases the mouse, Ctrl+F11 "
    "and Ctrl+F12 make the emulated CPU slower and faster, Alt+Enter "
    "switches to full screen, and Ctrl+F9 ends DOSBox when a program has "
    "locked up.")
d.p("|12Mind the mount.|07 A DOS program can do anything it likes to the "
    "drive it sees, and some old installers and utilities do rude things to "
    "whole drives. Mount a folder made for DOS, never your home folder or "
    "the root of a disk, and keep a copy of anything in it that you care "
    "about.")

d.h("what works")
d.bullets([
    "Text-mode applications: editors, word processors, spreadsheets, "
    "databases, compilers such as Turbo Pascal and Turbo C. They're "
    "small, fast and mostly ignore the hardware.",
    "The great majority of games, once the CPU speed is set sensibly in "
    "the emulator.",
    "Sound through the emulated Sound Blaster, AdLib or Gravis "
    "UltraSound, often better than the cheap card you had at the time.",
    "Calling boards! DOSBox can emulate a modem on a serial port that "
    "\"dials\" over TCP, so an old DOS terminal program can reach a telnet "
    "BBS: dial the host name and port instead of a phone number. "
    "Lantern BBS at lantern.example:2323 is waiting.",
])

d.h("what doesn't, or not easily")
d.pairs([
    ("printing", "DOS programs print to LPT1 and expect a printer that "
     "speaks their language. Printing to a file and converting it on the "
     "host is the usual way round; DOSBox-X goes further than DOSBox "
     "here."),
    ("file names", "DOS knows eight letters, a dot and three more. Long "
     "host names appear shortened, as in LONGFI~1.TXT, and a program that "
     "saves a file can't give it a long name. FreeDOS has add-ons for "
     "long names, but old programs don't use them."),
    ("speed", "programs that measure the CPU at start-up can fail on "
     "fast machines. The famous one is \"Runtime error 200\" from programs "
     "built with Turbo Pascal's CRT unit, whose timing loop divides by "
     "zero on a CPU that's too quick. Emulators let you slow down; real "
     "machines need a patched program."),
    ("hardware", "on a modern PC, DOS has no drivers for USB sticks "
     "unless the firmware pretends they're old disks, usually no sound "
     "card it knows, and no network unless you find a packet driver for "
     "the card. Machines with UEFI firmware and no legacy mode can't boot "
     "it at all."),
    ("memory", "640 KB of conventional memory is still all there is for "
     "most programs, with EMS and XMS bolted on. Some software needs a "
     "careful CONFIG.SYS before it runs; the emulators handle most of this "
     "for you."),
    ("networks", "DOS has no users, no permissions and no memory "
     "protection: any program can overwrite any file it can reach. "
     "Lovely toy, lousy server. Keep it behind the emulator's modem and "
     "let the board on the other end do the talking."),
], keywidth=12)

d.h("so, dos in 2024?")
d.p("Yep. Not as the system on your desk, but as a tool with a tiny "
    "surface: a place where one program owns the whole machine and does "
    "exactly what it was written to do. Set up an emulator, mount a folder, "
    "and spend an evening with a program you haven't seen in twenty "
    "years. Your fingers remember the keys faster than you'd think. Mine "
    "found F7 in WordPerfect before my brain did.")
d.sign("qbit")
d.write("dosapps")
