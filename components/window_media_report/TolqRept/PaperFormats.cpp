/*
 * Holds a compile-time table of paper sizes in quarter millimetres and answers lookups by paper
 * number. FindPaperFormat turns a number into a row by subtraction, so the rows must stay in
 * unbroken ascending order. PaperSize builds on that lookup and swaps the sides for landscape. The
 * table is constant, so returned pointers stay valid for the whole run and callers own nothing.
 */
#include "PaperFormats.h"

#include <iterator>
#include <utility>

namespace tolq::rept {
namespace {

// Four units to the millimetre: A4's 297 mm becomes 1188.
constexpr int Millimetres(int mm) { return mm * 4; }
// Inches given as a whole and a fraction, in quarter millimetres (101.6 an inch), cut off.
constexpr int Inches(int whole, int numerator = 0, int denominator = 1) {
  // Multiplying before the one division keeps the fraction until the end: 8 1/2 in is (8 * 2 + 1)
  // * 1016 / 20 = 17272 / 20 = 863, cut from 863.6.
  return static_cast<int>((whole * denominator + numerator) * 1016 / (10 * denominator));
}

// Width and height stand as the text names them, so a row may be wider than high, as Ledger is at
// 1727 x 1117.
constexpr PaperFormat kFormats[] = {
    {1, "Letter 8 1/2 x 11 in", Inches(8, 1, 2), Inches(11)},
    {2, "Letter Small 8 1/2 x 11 in", Inches(8, 1, 2), Inches(11)},
    {3, "Tabloid 11 x 17 in", Inches(11), Inches(17)},
    {4, "Ledger 17 x 11 in", Inches(17), Inches(11)},
    {5, "Legal 8 1/2 x 14 in", Inches(8, 1, 2), Inches(14)},
    {6, "Statement 5 1/2 x 8 1/2 in", Inches(5, 1, 2), Inches(8, 1, 2)},
    {7, "Executive 7 1/4 x 10 1/2 in", Inches(7, 1, 4), Inches(10, 1, 2)},
    {8, "A3 297 x 420 mm", Millimetres(297), Millimetres(420)},
    {9, "A4 210 x 297 mm", Millimetres(210), Millimetres(297)},
    {10, "A4 Small 210 x 297 mm", Millimetres(210), Millimetres(297)},
    {11, "A5 148 x 210 mm", Millimetres(148), Millimetres(210)},
    {12, "B4 (JIS) 250 x 354 mm", Millimetres(250), Millimetres(354)},
    {13, "B5 (JIS) 182 x 257 mm", Millimetres(182), Millimetres(257)},
    {14, "Folio 8 1/2 x 13 in", Inches(8, 1, 2), Inches(13)},
    {15, "Quarto 215 x 275 mm", Millimetres(215), Millimetres(275)},
    {16, "10 x 14 in", Inches(10), Inches(14)},
    {17, "11 x 17 in", Inches(11), Inches(17)},
    {18, "Note 8 1/2 x 11 in", Inches(8, 1, 2), Inches(11)},
    {19, "Envelope #9 3 7/8 x 8 7/8 in", Inches(3, 7, 8), Inches(8, 7, 8)},
    {20, "Envelope #10 4 1/8 x 9 1/2 in", Inches(4, 1, 8), Inches(9, 1, 2)},
    {21, "Envelope #11 4 1/2 x 10 3/8 in", Inches(4, 1, 2), Inches(10, 3, 8)},
    {22, "Envelope #12 4 3/4 x 11 in", Inches(4, 3, 4), Inches(11)},
    {23, "Envelope #14 5 x 11 1/2 in", Inches(5), Inches(11, 1, 2)},
    {24, "C size sheet 17 x 22 in", Inches(17), Inches(22)},
    {25, "D size sheet 22 x 34 in", Inches(22), Inches(34)},
    {26, "E size sheet 34 x 44 in", Inches(34), Inches(44)},
    {27, "Envelope DL 110 x 220 mm", Millimetres(110), Millimetres(220)},
    {28, "Envelope C5 162 x 229 mm", Millimetres(162), Millimetres(229)},
    {29, "Envelope C3 324 x 458 mm", Millimetres(324), Millimetres(458)},
    {30, "Envelope C4 229 x 324 mm", Millimetres(229), Millimetres(324)},
    {31, "Envelope C6 114 x 162 mm", Millimetres(114), Millimetres(162)},
    {32, "Envelope C65 114 x 229 mm", Millimetres(114), Millimetres(229)},
    {33, "Envelope B4 250 x 353 mm", Millimetres(250), Millimetres(353)},
    {34, "Envelope B5 176 x 250 mm", Millimetres(176), Millimetres(250)},
    {35, "Envelope B6 176 x 125 mm", Millimetres(176), Millimetres(125)},
    {36, "Envelope 110 x 230 mm", Millimetres(110), Millimetres(230)},
    {37, "Envelope Monarch 3 7/8 x 7 1/2 in", Inches(3, 7, 8), Inches(7, 1, 2)},
    {38, "6 3/4 Envelope 3 5/8 x 6 1/2 in", Inches(3, 5, 8), Inches(6, 1, 2)},
    {39, "US Std Fanfold 14 7/8 x 11 in", Inches(14, 7, 8), Inches(11)},
    {40, "German Std Fanfold 8 1/2 x 12 in", Inches(8, 1, 2), Inches(12)},
    {41, "German Legal Fanfold 8 1/2 x 13 in", Inches(8, 1, 2), Inches(13)},
};
// Catches a missing or extra row, but not two rows in the wrong order; the number in each row has
// to be checked by eye.
static_assert(std::size(kFormats) == kLastPaper - kFirstPaper + 1);
// Pins the rounding: 11 in is 1117.6 units and must be cut to 1117, not rounded to 1118.
static_assert(kFormats[0].width == 863 && kFormats[0].height == 1117);
static_assert(kFormats[24].width == 2235 && kFormats[24].height == 3454);

}  // namespace

const PaperFormat* PaperFormats() { return kFormats; }

const PaperFormat* FindPaperFormat(int number) {
  if (number < kFirstPaper || number > kLastPaper)
    return nullptr;
  // Number 1 sits at index 0, so A4, number 9, is read from index 8.
  return &kFormats[number - kFirstPaper];
}

std::optional<SIZE> PaperSize(int number, int orientation) {
  const PaperFormat* format = FindPaperFormat(number);
  if (!format)
    return std::nullopt;
  SIZE size{format->width, format->height};
  // A4 goes from 840 x 1188 to 1188 x 840. Ledger, listed wide, becomes upright when landscape is
  // asked for.
  if (orientation == kLandscape)
    std::swap(size.cx, size.cy);
  return size;
}

}  // namespace tolq::rept
