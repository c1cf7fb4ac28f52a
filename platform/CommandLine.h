// What the command line asks of the program before it opens any window. It takes two options,
// as Debian's programs do; anything else on it is ignored and the windows open.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The text that the arguments, the program's name first, ask to be printed instead of opening
// the windows: the version for --version or -v, a short usage for --help or -h; none for any
// other arguments.
std::optional<QString> commandLineAnswer(const QStringList &arguments);

// Prints the answer to the command line and ends the program with exit code 0 where it asks for
// one; returns where the windows are to open.
void answerCommandLine(int argc, char *argv[]);
