// What the results table shows, written once: drawassets draws it into the table's picture and
// the Results window reads it out to screen readers.
#pragma once

namespace ResultsFigures {

struct Row
{
    const char *name;
    // Plain decimals without trailing zeros.
    const char *width;
    const char *height;
};

inline constexpr const char *title = "Results";
inline constexpr const char *widthHeading = "Width";
inline constexpr const char *heightHeading = "Height";

// clang-format off
inline constexpr Row rows[] = {
    {"Overall Unit Size", "27.5", "35.5"},
    {"Rough Opening",     "28",   "36"},
    {"Casing Dimension",  "28.5", "36"},
    {"Masonry Opening",   "29",   "36.5"},
};
// clang-format on

} // namespace ResultsFigures
