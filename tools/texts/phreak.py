"""Builds content/phreak.txt: "no phreak", by k0da (Phosphor Wire)."""

from textlib import Doc

d = Doc(accent=2, bright=10)
d.banner("no phreak", right=["|08the tone is |10gone",
                             "|02the curiosity isn't",
                             "|08by |10k0da"])
d.fade_rule()
d.tagline("reprinted from Phosphor Wire, with thanks to k0da")

d.p("Mail I get most, after \"is the board down\": how do I start "
    "phreaking. You don't. Not the way they did. The tone's gone. The "
    "trunks are gone. What you're picturing was switched off before you "
    "were born. Phreaking as the scene knew it is history. The history's "
    "the good part, so here it is.")

d.h("the network that listened to itself")
d.p("For much of the twentieth century, the long-distance telephone "
    "network controlled itself with sound. Between exchanges, the trunk "
    "lines that carried your voice also carried the network's own "
    "control signals, as tones in the same audio channel. This is called "
    "in-band signalling.")
d.p("The best known of those signals was a single tone of 2600 Hz. On "
    "the North American network, an idle trunk carried it; when a call "
    "was set up, the tone stopped; when the call ended, it came back. The "
    "digits of the number being called then travelled as pairs of tones, "
    "again down the same line as the voice. The exchanges were listening "
    "for their own tones, and they couldn't tell who had made them.")
d.p("That was the whole weakness, and it was no secret. The Bell System "
    "described its signalling in its own technical journal in the 1950s "
    "and 1960s, and a "
    "toy whistle given away in cereal boxes turned out to hit 2600 Hz "
    "nearly enough to fool a trunk. Devices that produced the control "
    "tones became known as blue boxes, and a 1971 magazine article made "
    "them famous far beyond the small circle that had known.")

d.h("what the phreaks were really doing")
d.p("It's tempting to tell this as a story about free phone calls, and "
    "for some people that's all it was. But the phreaks who left a mark "
    "were after something else: the biggest machine in the world, which "
    "nobody would explain to them, and which they could explore from a "
    "payphone. They mapped routes, collected the recorded messages of "
    "distant exchanges, found test lines and conference bridges, wrote "
    "it all up in text files and traded those on boards. A good deal of "
    "what later became the hacker scene, and some of the people who "
    "built the personal computer industry, passed through that world.")
d.p("And yes, plenty of them were in it for the free calls, traded "
    "card numbers on the same boards as the philes, and met Ma Bell's "
    "security people in court. The ones worth reading about weren't in "
    "it for the dime.", colour=8)

d.h("how the tone died")
d.p("The fix was to take the control signals out of the voice channel "
    "altogether. In 1976, AT&T began moving its long-distance network to "
    "common channel signalling: the exchanges discussed calls with each "
    "other over a separate data network, and the voice line carried "
    "nothing but voice. Whistle into it all you like; nobody is "
    "listening.")
d.p("The international standard that grew from this idea is Signalling "
    "System No. 7, SS7, standardised by the telephone standards body of the "
    "time, the CCITT (today's ITU-T), and rolled out across the world's "
    "networks through the 1980s and 1990s. At the same time the "
    "exchanges and trunks went digital, and a tone became just a pattern "
    "of bits in someone's conversation. Some countries and some "
    "international routes kept older in-band systems into the 1990s, "
    "which is why the European scene boxed for a few years longer than "
    "the American one. Then those routes were converted too, and the era "
    "ended. Not with a raid, but with an upgrade.")

d.h("so why \"no phreak\"?")
d.p("Because the thing itself is gone. No tone to whistle, no trunk "
    "listening for it. Anyone selling you a blue box in 2024 is selling "
    "you a story. What's left to poke at in today's phone network isn't "
    "a playground, it's a business, and not a romantic one:")
d.bullets([
    "|15Toll fraud.|07 Company phone systems with default passwords or "
    "open voicemail get broken into and used to dial premium-rate numbers "
    "all weekend. Somebody makes money. It's never the kid.",
    "|15SIM swaps.|07 Talk a carrier into moving a number to a SIM you "
    "hold and you get the victim's text messages, two-factor codes "
    "included. Social engineering, the old phreak art, wearing a very "
    "ugly suit.",
    "|15SS7 itself.|07 Built for a small club of phone companies that "
    "trusted each other. Researchers have shown on conference stages that "
    "access to it can locate phones and intercept messages, and the "
    "operators have been bolting on filters ever since. That's nation-"
    "state territory now, not a cereal-box whistle.",
])

d.h("where the curiosity went")
d.p("The urge that drove the phreaks is alive and well. It just moved "
    "house:")
d.bullets([
    "|15Hacker culture.|07 One of the longest-running hacker magazines is "
    "named after the tone: 2600, first published in 1984. The line from "
    "the phreaks' philes to today's security conferences is a straight "
    "one.",
    "|15Your own exchange.|07 Asterisk runs a whole phone system at home: "
    "extensions, voicemail, call routing, conference bridges. Take it "
    "apart every night. Nobody gets a bill.",
    "|15Old iron.|07 Museums and collectors restore mechanical and "
    "electronic exchanges and hook them up to hobby networks. Want to hear "
    "relays route a call? That's where the clicking is.",
    "|15The standards.|07 The SS7 recommendations (the ITU-T Q.700 "
    "series) are public. The phreaks had to dig the Bell System "
    "Technical Journal out of a university library; you can just read "
    "the thing.",
    "|15CTFs.|07 Capture-the-flag contests hand you a network that exists "
    "to be broken, and a scoreboard.",
    "|15Radio.|07 Ham radio: signals, protocols, home-built gear, and a "
    "licence exam that's mostly the physics you wanted to learn anyway.",
])

d.h("last word")
d.p("The phreaks got one thing right. A system nobody will explain to "
    "you is a system worth understanding. Keep that. Build a network of "
    "your own. Break it till it makes sense. You'll learn more than a "
    "blue box ever taught anybody, and the phone bill stays boring.")
d.sign("k0da", "phosphor wire")
d.write("phreak")
