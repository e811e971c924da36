#pragma once

// An oracle for the full-size report sheet that owes nothing to the program's own field table
// or composer: the edges of the 80 cells are written out here as the sheet was designed, and
// every cell is judged by sampled pixels: its frame black on all four sides, the pixels just
// inside the frame and most of its inside in the colour its state calls for.

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace ReportOracle {

constexpr QRgb White = 0xffffffff;
constexpr QRgb Emerging = 0xfffde272; // state 1
constexpr QRgb Mastered = 0xfffda872; // state 2
constexpr QRgb Black = 0xff000000;

// One cell; edges are inclusive pixel columns and rows of the 7016 x 4961 sheet.
struct Cell
{
    int field;
    const char* code;
    int left;
    int top;
    int right;
    int bottom;
};

const std::array<Cell, 80>& cells();

// The colour a cell in state (0, 1 or 2) is filled with.
QRgb fillOf(int state);

// What is wrong with the sheet's cells against the states, one line a cell; empty when all
// are right.
QStringList cellProblems(const QImage& sheet, const std::function<int(int field)>& stateOfField);
// The same for a saved sheet, with its size, alpha channel and resolution.
QStringList sheetProblems(const QString& pngPath, const std::function<int(int field)>& stateOfField);

} // namespace ReportOracle
