// The program's name, as it gives it to Qt and as it signs what it writes to standard error.
#pragma once

inline constexpr char programName[] = "morvalen";
