#!/usr/bin/env python3
"""Builds content/fire.txt: fire demo, by emberly."""
from textlib import Text, colour_runs, header, footer, source

SRC = source("fire_fire.c")
# real output of "./fire -a 60", saved by running the program
FRAME = source("fire_frame.txt").rstrip("\n")

# heat character -> magazine colour, black through red and yellow to white
HEATCOL = {" ": 0, ".": 4, ":": 4, "-": 12, "=": 12, "+": 6, "*": 14,
           "#": 14, "%": 15, "@": 15}


t = Text("fire")
header(t, "FIRE", "fire demo", "emberly", ramp=(14, 12, 4), tag="adv")
t.blank()
t.p("Every demo group had one. You booted the intro, the logo faded in, "
    "and underneath it the bottom of the screen was |12burning|07: "
    "soft, flickering flames in a palette that ran from black through "
    "deep red and orange to yellow and white. It looked like magic on a "
    "386, and it is one of the cheapest effects ever invented. Tonight we "
    "light one in your terminal.")
t.p("What you need: a C compiler (|11sudo apt install gcc|07) and a "
    "terminal that understands 256 colours, which every current Linux "
    "terminal, the Raspberry Pi's included, does. Everything below was "
    "compiled and run with gcc 12 on Debian.")

t.h("the idea", 1)
t.p("Forget physics. Fire is three rules applied to a grid of numbers, "
    "the |15heat map|07, one number per pixel, 0 (cold) to 36 (white "
    "hot):")
t.bullet("|15Feed it.|07 Every frame, the bottom row gets fresh random "
         "heat: mostly full heat, here and there a cold spot.")
t.bullet("|15Let it rise.|07 Every pixel takes the average of the pixels "
         "just below it. Heat moves upwards and spreads sideways, and the "
         "averaging blurs it into soft shapes.")
t.bullet("|15Cool it.|07 After averaging, take a little away. The higher "
         "heat climbs, the more it has lost, so the flames die out before "
         "they reach the top.")
t.blank()
t.p("The random feed makes it flicker, the averaging makes it soft, the "
    "cooling gives it its height. That is the whole trick. The rest is "
    "the palette.")

t.h("the palette", 2)
t.p("Heat is just a number; the colour table makes it fire. The ramp "
    "always goes the same way, like metal in a forge:")
t.add("    |00\u2588\u2588\u2588|04\u2588\u2588\u2588\u2588|12\u2588\u2588"
      "\u2588\u2588|06\u2588\u2588\u2588|14\u2588\u2588\u2588\u2588|15"
      "\u2588\u2588\u2588   |07black, red, orange, yellow, white")
t.blank()
t.p("In the old days that was 256 VGA palette registers written through "
    "port 3C8h. In a terminal we pick from the |15xterm 256-colour|07 "
    "table. Its indices 16 to 231 form a 6 x 6 x 6 colour cube, index = "
    "16 + 36 r + 6 g + b with r, g and b from 0 to 5. So pure reds are "
    "16 + 36 r (52, 88, 124, 160, 196), turning up the green gives "
    "orange and yellow (202, 208, 214, 220, 226), and adding blue on top "
    "of yellow gives the pale yellows up to white (227 to 231). Our table "
    "maps 37 heat values onto those, holding each colour for two or "
    "three steps.")

t.h("two pixels per character", 3)
t.p("A terminal cell is about twice as tall as it is wide. Fire drawn "
    "with one cell per pixel looks like a stretched brick wall. The old "
    "text-mode trick doubles the vertical resolution: print the upper "
    "half block |15\u2580|07 (U+2580), set its |15foreground|07 to the "
    "upper pixel's colour and its |15background|07 to the lower pixel's. "
    "One cell, two square-ish pixels:")
t.code("""\
ESC[38;5;<n>m      foreground = colour n of 256
ESC[48;5;<n>m      background = colour n of 256
\\xe2\\x96\\x80       U+2580 in UTF-8, the upper half block""", colour=10)
t.p("And we only send a colour when it differs from the previous cell's; "
    "in a fire whole runs of cells share a colour, and the frames get "
    "a lot smaller.")

t.h("the code", 4)
t.p("The whole effect, 120 lines of plain C99 with nothing but "
    "the C library. Save it as |11fire.c|07:")
t.code(SRC, colour=10, indent=1)

t.h("walking through it", 5)
t.sub("the heat map")
t.p("|11heat|07 has two rows more than the picture. Rows |11H|07 and "
    "|11H+1|07 are never drawn: they are the fuel. The picture is rows 0 "
    "to H-1, and row 0 is the top.")
t.sub("step(): feed, rise, cool")
t.p("Feeding: every fuel pixel is |11HOT|07 with a chance of two in three, "
    "else 0. Those cold holes are what make the flames split into "
    "tongues. Rising: the new value of a pixel is the sum of three "
    "pixels in the row below and one two rows below, divided by four. "
    "Because we walk from the top down, each pixel reads rows that are "
    "not yet updated in this frame, so heat climbs one row per frame, and "
    "the picture has the same speed at any size. At the left and right "
    "edges the missing neighbour is replaced by the pixel itself.")
t.p("Cooling: |11(rand() % 3 != 0)|07 is 1 two times in three, so we "
    "take away about two thirds of a heat step per row, and the integer "
    "division throws away a little more. Worked example: below a pixel "
    "lie 36, 36 and 0, two rows below 36. Sum 108, divided by four 27, "
    "minus 1 gives 26: the cold hole next door already shows as pale "
    "yellow instead of white.")
t.sub("draw(): one write per frame")
t.p("The whole frame goes into one buffer and out with one |11fwrite|07, "
    "starting with |11ESC[H|07 (cursor home) so each frame overwrites the "
    "last without clearing; clearing would flicker. The colours are "
    "reset at the end of each text row, so a resized terminal never "
    "smears colour into empty space.")
t.sub("main(): good manners")
t.p("The size comes from |11ioctl(TIOCGWINSZ)|07, one text row is left "
    "free for the prompt, and |11SIGINT|07 only sets a flag. The loop "
    "ends cleanly, and the last |11printf|07 resets the colours and "
    "shows the cursor again. A demo that leaves your terminal red and "
    "cursorless is a bad guest.")

t.h("light it", 6)
t.session("""\
$ gcc -O2 -Wall -Wextra -o fire fire.c
$ ./fire""")
t.p("No warnings, and your terminal burns at about thirty frames a "
    "second until you press Ctrl-C. |11./fire 200|07 stops by itself "
    "after 200 frames. On a Raspberry Pi 4 it runs comfortably in a "
    "full-screen console; over SSH the network becomes the limit, since "
    "a big terminal means tens of kilobytes per frame.")
t.p("No colour terminal at hand, or curious what the numbers look like? "
    "|11-a|07 runs the simulation without drawing and prints one frame "
    "with a character per pixel, from |11' '|07 (cold) to |11'@'|07 "
    "(white hot). It seeds the random numbers with 1, so with glibc you "
    "get the very same frame. Here is ours, with the magazine's colours "
    "laid over the characters:")
t.session("$ ./fire -a 60")
for ln in FRAME.split("\n"):
    t.add("  " + colour_runs(ln, HEATCOL))
t.add("|07")
t.p("Read it bottom up: the lowest row, fed straight from the fuel "
    "and still showing its cold holes, the white and yellow core above "
    "it, then the heat spreading, "
    "cooling and breaking up into single sparks at the top.")

t.h("stoking it: variations", 7)
t.bullet("|15Taller or shorter flames:|07 change the cooling. "
         "|11(rand() % 4 == 0)|07 cools only one row in four and the "
         "flames lick the top of the screen; |11(rand() % 4 != 0)|07 "
         "cools three in four and they stay low. More cold holes in the "
         "fuel row make them thinner.")
t.bullet("|15Wind:|07 read the row below one pixel to the side, "
         "|11heat[y + 1][r]|07 counted twice instead of |11[l]|07, and the "
         "flames lean over.")
t.bullet("|15Blue gas flame or green witch fire:|07 only the palette "
         "changes. Try 17, 18, 19, 20, 21, 27, 33, 39, 45, 51, 87, 123, "
         "159, 195, 231 for blue.")
t.bullet("|15Burning text:|07 before each step, set the heat of the "
         "pixels of a word, drawn into the map, to HOT. The letters feed "
         "the fire from the middle of the screen: the classic burning "
         "logo.")
t.bullet("|15True colour:|07 terminals that speak 24-bit colour take "
         "|11ESC[38;2;r;g;bm|07; compute the colour from the heat with a "
         "smooth ramp instead of a table.")
t.bullet("|15Real framebuffer:|07 the same |11step()|07 drives real pixels "
         "in the framebuffer tutorial in this issue.")
t.blank()
t.p("Small effect, big history. Somewhere in the nineties a coder "
    "discovered that four additions and a shift look like flames, and "
    "we are still staring at them. Go and burn something.")
footer(t, "|12emberly|07 for |15VORA|07 \u00b7 keeps a fire extinguisher "
          "next to the monitor")

if __name__ == "__main__":
    path, n = t.write()
    print(path, n)
