"""Frames and rules drawn with half blocks."""


def ramp_at(ramp, i, n):
    """Colour i of n along a ramp (a list of colours), spread evenly."""
    if n <= 1:
        return ramp[0]
    return ramp[min(len(ramp) - 1, i * len(ramp) // n)]


def panel(c, x1, y1, x2, y2, side, top=None, bottom=None, title=None,
          title_fg=15, title_at=None, corners=False):
    """A thin frame: the top edge in the lower half of row y1, the bottom
    edge in the upper half of row y2, the sides in the inner halves of
    columns x1 and x2.  side: colours of the sides from top to bottom;
    top/bottom: colours of those edges from left to right."""
    top = top or [side[0]]
    bottom = bottom or [side[-1]]
    n = x2 - x1 + 1
    for i, x in enumerate(range(x1, x2 + 1)):
        c.put(x, y1, "▄", ramp_at(top, i, n), 0)
        c.put(x, y2, "▀", ramp_at(bottom, i, n), 0)
    h = y2 - y1 - 1
    for j, y in enumerate(range(y1 + 1, y2)):
        col = ramp_at(side, j, h)
        c.put(x1, y, "▐", col, 0)
        c.put(x2, y, "▌", col, 0)
    if corners:
        # round the corners off
        for x, y in ((x1, y1), (x2, y1), (x1, y2), (x2, y2)):
            c.put(x, y, " ", 7, 0)
    if title:
        tx = title_at if title_at else x1 + (n - len(title)) // 2
        c.text(tx, y1, title, title_fg, 0)
    return (x1, y1, x2, y2)


def hrule(c, x1, x2, y, ch, ramp, symmetric=True):
    """A horizontal rule whose colour runs along a ramp (outside in when
    symmetric)."""
    n = x2 - x1 + 1
    for i, x in enumerate(range(x1, x2 + 1)):
        if symmetric:
            d = min(i, n - 1 - i)
            col = ramp_at(ramp, d, (n + 1) // 2)
        else:
            col = ramp_at(ramp, i, n)
        c.put(x, y, ch, col, 0)
