// What the results table shows, written once: drawassets draws it into the table's picture and
// the Results window reads it out to screen readers.
#pragma once

struct TResultsRow
{
    const char *name;
    // Plain decimals without trailing zeros.
    const char *width;
    const char *height;
};

inline constexpr char resultsTitle[] = "Results";
inline constexpr char resultsWidthHeading[] = "Width";
inline constexpr char resultsHeightHeading[] = "Height";

// clang-format off
inline constexpr TResultsRow resultsRows[] = {
    {"Overall Unit Size", "27.5", "35.5"},
    {"Rough Opening",     "28",   "36"},
    {"Casing Dimension",  "28.5", "36"},
    {"Masonry Opening",   "29",   "36.5"},
};
// clang-format on
