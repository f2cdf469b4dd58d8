/* The cairo yardstick of bench_print: the pages of the delivered "SAMPLE
 * Triple Bingo" drawn straight onto cairo's PDF surface, as the reportlab
 * peer (bench_print_peer.py) draws them: the title and the line of play,
 * three 5 x 5 number cards with their header row and the free-space picture
 * in the centre, the greeting and "Card No." with the form's serial. The
 * layout's design pixels (1000 x 773 for the 11 x 8.5 inch page, origin
 * bottom-left) scale to points by 792 / 1000.
 *
 *   bench_print_cairo pages output.pdf [free-space picture, PNG]
 *
 * Prints the seconds the drawing and the writing took. */
#include <cairo-pdf.h>
#include <cairo.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

/* Design pixels scale to points by this factor: the 1000-pixel design width becomes 792 points,
   the 11-inch page width, so a card at x = 343 lands at 271.7 points. */
#define S (792.0 / 1000.0)
/* Page height in points (8.5 x 72). Design y counts up from the bottom while cairo's y counts
   down, so each y is flipped as PAGEH minus the scaled value. */
#define PAGEH 612.0

/* A fixed seed, so every run draws the same card numbers and the timings compare like with like. */
static unsigned int seed = 1234u;

static int next(int n)
{
    /* A linear congruential step. The low 8 bits are dropped before the remainder is taken, which
       gives 0 to n-1; n must be positive. */
    seed = seed * 1664525u + 1013904223u;
    return (int)((seed >> 8) % (unsigned int)n);
}

static void colour(cairo_t* cr, int r, int g, int b) { cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0); }

/* Text in a design box: left, centred or right, vertically centred. */
static void text(cairo_t* cr, double x, double y, double w, double h, int bold, double size, char align,
                 const char* s)
{
    cairo_text_extents_t e;
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size * S);
    cairo_text_extents(cr, s, &e);
    double px = x * S;
    if (align == 'C')
        px += (w * S - e.x_advance) / 2;
    else if (align == 'R')
        px += w * S - e.x_advance;
    /* The baseline sits above the box bottom by half the height the font leaves free. For the
       title (y 560, h 100, size 54) that is 612 - (443.52 + 18.22) = 150.26 points from the top. */
    const double base = PAGEH - (y * S + (h * S - size * S) / 2);
    cairo_move_to(cr, px, base);
    cairo_show_text(cr, s);
}

/* Centres on cx at the given baseline, in whatever font and size are selected at the time. */
static void centred(cairo_t* cr, double cx, double base, const char* s)
{
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    cairo_move_to(cr, cx - e.x_advance / 2, base);
    cairo_show_text(cr, s);
}

static void card(cairo_t* cr, double x, double y, double w, double h, cairo_surface_t* free)
{
    x *= S;
    w *= S;
    h *= S;
    /* h is already in points here. For y 96 and h 340 the top edge is 612 - (76.03 + 269.28) =
       266.69 points. */
    const double top = PAGEH - (y * S + h);
    /* Six rows: the header letters, then five rows of numbers. */
    const double cw = w / 5, ch = h / 6;
    colour(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.5);
    /* Six vertical and seven horizontal lines are gathered into one path and stroked once. */
    for (int i = 0; i <= 5; ++i) {
        cairo_move_to(cr, x + i * cw, top);
        cairo_line_to(cr, x + i * cw, top + h);
    }
    for (int j = 0; j <= 6; ++j) {
        cairo_move_to(cr, x, top + j * ch);
        cairo_line_to(cr, x + w, top + j * ch);
    }
    cairo_stroke(cr);
    colour(cr, 0, 0, 204);
    cairo_select_font_face(cr, "Liberation Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, ch * 0.6);
    const char* letters[] = {"B", "I", "N", "G", "O"};
    for (int i = 0; i < 5; ++i)
        centred(cr, x + (i + 0.5) * cw, top + ch * 0.72, letters[i]);
    colour(cr, 0, 0, 0);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, ch * 0.5);
    for (int i = 0; i < 5; ++i) {
        /* Column i takes its numbers from 15i+1 to 15i+15, so column 0 uses 1 to 15. */
        int pool[15];
        for (int k = 0; k < 15; ++k)
            pool[k] = 15 * i + 1 + k;
        for (int j = 0; j < 5; ++j) {
            /* A partial shuffle: slot j is swapped with a random slot at j or later, so the five
               numbers in a column are distinct. */
            const int k = j + next(15 - j);
            const int v = pool[k];
            pool[k] = pool[j];
            pool[j] = v;
            const double cx = x + i * cw, cy = top + (j + 1) * ch;
            /* The shuffle still runs for the centre cell, so the seed advances the same way with
               or without a picture. Without one, the cell stays empty. */
            if (i == 2 && j == 2) {
                if (free) {
                    const double iw = cairo_image_surface_get_width(free), ih = cairo_image_surface_get_height(free);
                    /* The smaller of the two scales, so the picture fits within 70 % of the cell
                       width and 80 % of its height and keeps its proportions. */
                    const double k2 = (cw * 0.7 / iw < ch * 0.8 / ih) ? cw * 0.7 / iw : ch * 0.8 / ih;
                    cairo_save(cr);
                    cairo_translate(cr, cx + (cw - iw * k2) / 2, cy + (ch - ih * k2) / 2);
                    cairo_scale(cr, k2, k2);
                    cairo_set_source_surface(cr, free, 0, 0);
                    cairo_paint(cr);
                    cairo_restore(cr);
                    /* The picture became the source, so the black ink is set again before the
                       numbers. */
                    colour(cr, 0, 0, 0);
                }
            } else {
                char s[8];
                snprintf(s, sizeof s, "%d", v);
                centred(cr, cx + cw / 2, cy + ch * 0.68, s);
            }
        }
    }
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: bench_print_cairo pages output.pdf [free-space.png]\n");
        return 2;
    }
    const int pages = atoi(argv[1]);
    cairo_surface_t* free = NULL;
    if (argc > 3) {
        /* On failure cairo hands back a surface in an error state, which is why its status is
           checked. */
        free = cairo_image_surface_create_from_png(argv[3]);
        if (cairo_surface_status(free) != CAIRO_STATUS_SUCCESS) {
            fprintf(stderr, "bench_print_cairo: cannot read %s\n", argv[3]);
            return 1;
        }
    }
    struct timespec t0, t1;
    /* Reading the PNG falls outside the timing. Creating the surface, drawing, finishing and
       destroying it all fall inside. */
    clock_gettime(CLOCK_MONOTONIC, &t0);
    cairo_surface_t* pdf = cairo_pdf_surface_create(argv[2], 792, 612);
    cairo_t* cr = cairo_create(pdf);
    for (int p = 0; p < pages; ++p) {
        colour(cr, 178, 34, 34);
        text(cr, 60, 560, 880, 100, 1, 54, 'C', "TRIPLE BINGO");
        colour(cr, 25, 45, 110);
        text(cr, 60, 480, 880, 40, 1, 22, 'C', "Three cards - play them all!");
        /* Each card makes 25 draws from the shared seed. */
        card(cr, 662, 96, 315, 340, free);
        card(cr, 343, 96, 315, 340, free);
        card(cr, 23, 96, 315, 340, free);
        colour(cr, 25, 45, 110);
        text(cr, 40, 36, 360, 38, 0, 16, 'L', "Good luck and have fun!");
        text(cr, 560, 36, 180, 38, 1, 16, 'R', "Card No.");
        char serial[16];
        /* Four digits from 0001, as the real path's serial starts at "0001". */
        snprintf(serial, sizeof serial, "%04d", p + 1);
        colour(cr, 178, 34, 34);
        text(cr, 746, 36, 200, 38, 1, 16, 'L', serial);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    /* Finishing writes out the PDF, so write failures show up only in the status read after it. */
    cairo_surface_finish(pdf);
    const int failed = cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pdf);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    if (free)
        cairo_surface_destroy(free);
    if (failed) {
        fprintf(stderr, "bench_print_cairo: the PDF could not be written\n");
        return 1;
    }
    /* Only the seconds go to standard output, as the single number the caller parses. */
    printf("%.6f\n", (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9);
    return 0;
}
