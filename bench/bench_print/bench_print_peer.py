#!/usr/bin/python3
# The reportlab peer of bench_print: draws the pages of the delivered
# "SAMPLE Triple Bingo" (format BI30, one 11 x 8.5 inch landscape page per
# form) as the layout places them: the title "TRIPLE BINGO" and the line of
# play above three 5 x 5 number cards (a header row B I N G O, the free
# centre showing the free-space picture), the greeting and "Card No." with
# the form's serial below them. The layout's design pixels (1000 x 773 for
# the page, origin bottom-left) scale to points by 792 / 1000.
#
#   bench_print_peer.py pages output.pdf [free-space picture]
#
# Prints the seconds the drawing and the saving took.
import random
import sys
import time

from reportlab.lib.pagesizes import landscape, letter
from reportlab.pdfgen import canvas

S = 792.0 / 1000.0                     # design pixels to points
RED = (178 / 255.0, 34 / 255.0, 34 / 255.0)
NAVY = (25 / 255.0, 45 / 255.0, 110 / 255.0)
BLUE = (0.0, 0.0, 0.8)


def box(x, y, w, h):
    return x * S, y * S, w * S, h * S


def card(c, x, y, w, h, rng, free):
    x, y, w, h = box(x, y, w, h)
    cw, ch = w / 5.0, h / 6.0
    c.setStrokeColorRGB(0, 0, 0)
    c.setLineWidth(1.5)
    for i in range(6):
        c.line(x + i * cw, y, x + i * cw, y + h)
    for j in range(7):
        c.line(x, y + j * ch, x + w, y + j * ch)
    c.setFillColorRGB(*BLUE)
    c.setFont("Times-Bold", ch * 0.6)
    for i, letter_ in enumerate("BINGO"):
        c.drawCentredString(x + (i + 0.5) * cw, y + 5 * ch + ch * 0.28, letter_)
    c.setFillColorRGB(0, 0, 0)
    c.setFont("Helvetica-Bold", ch * 0.5)
    for i in range(5):
        column = rng.sample(range(15 * i + 1, 15 * i + 16), 5)
        for j, n in enumerate(column):
            cx, cy = x + i * cw, y + (4 - j) * ch
            if i == 2 and j == 2:
                if free:
                    c.drawImage(free, cx + cw * 0.15, cy + ch * 0.1, cw * 0.7, ch * 0.8,
                                preserveAspectRatio=True)
            else:
                c.drawCentredString(cx + cw / 2, cy + ch * 0.32, str(n))


def text(c, x, y, w, h, font, size, colour, align, s):
    x, y, w, h = box(x, y, w, h)
    c.setFillColorRGB(*colour)
    c.setFont(font, size * S)
    base = y + (h - size * S) / 2
    if align == "C":
        c.drawCentredString(x + w / 2, base, s)
    elif align == "R":
        c.drawRightString(x + w, base, s)
    else:
        c.drawString(x, base, s)


def main():
    pages = int(sys.argv[1])
    out = sys.argv[2]
    free = sys.argv[3] if len(sys.argv) > 3 else None
    rng = random.Random(1234)
    start = time.perf_counter()
    c = canvas.Canvas(out, pagesize=landscape(letter))
    for p in range(pages):
        text(c, 60, 560, 880, 100, "Helvetica-Bold", 54, RED, "C", "TRIPLE BINGO")
        text(c, 60, 480, 880, 40, "Helvetica-Bold", 22, NAVY, "C", "Three cards - play them all!")
        for x in (662, 343, 23):
            card(c, x, 96, 315, 340, rng, free)
        text(c, 40, 36, 360, 38, "Helvetica", 16, NAVY, "L", "Good luck and have fun!")
        text(c, 560, 36, 180, 38, "Helvetica-Bold", 16, NAVY, "R", "Card No.")
        text(c, 746, 36, 200, 38, "Helvetica-Bold", 16, RED, "L", "%04d" % (p + 1))
        c.showPage()
    c.save()
    print("%.6f" % (time.perf_counter() - start))


if __name__ == "__main__":
    main()
