#!/usr/bin/python3
# The peer of bench_print: reportlab draws the same pages, one 11 x 8.5 inch
# landscape page per form with three 5 x 5 number cards (a header row of
# B I N G O, the free centre marked) and a serial number.
#
#   bench_print_peer.py pages output.pdf
import random
import sys
import time

from reportlab.lib.pagesizes import landscape, letter
from reportlab.pdfgen import canvas


def card(c, x, y, w, h, rng):
    cell_w, cell_h = w / 5.0, h / 6.0
    c.setLineWidth(1.5)
    for i in range(6):
        c.line(x + i * cell_w, y, x + i * cell_w, y + h)
    for j in range(7):
        c.line(x, y + j * cell_h, x + w, y + j * cell_h)
    c.setFont("Helvetica-Bold", 28)
    for i, letter_ in enumerate("BINGO"):
        c.drawCentredString(x + (i + 0.5) * cell_w, y + 5 * cell_h + cell_h * 0.3, letter_)
    c.setFont("Helvetica", 24)
    for i in range(5):
        column = rng.sample(range(15 * i + 1, 15 * i + 16), 5)
        for j, n in enumerate(column):
            text = "FREE" if (i == 2 and j == 2) else str(n)
            c.drawCentredString(x + (i + 0.5) * cell_w, y + (4 - j) * cell_h + cell_h * 0.3, text)


def main():
    pages = int(sys.argv[1])
    out = sys.argv[2]
    rng = random.Random(1234)
    start = time.perf_counter()
    c = canvas.Canvas(out, pagesize=landscape(letter))
    for p in range(pages):
        for k in range(3):
            card(c, 36 + k * 252, 100, 216, 360, rng)
        c.setFont("Helvetica", 14)
        c.drawString(36, 60, "Serial %d" % (p + 1))
        c.showPage()
    c.save()
    print("%.6f" % (time.perf_counter() - start))


if __name__ == "__main__":
    main()
