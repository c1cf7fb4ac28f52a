/*
 * Turns the raw arguments into an optional text in one function, which neither prints nor exits,
 * and leaves the printing and the end of the process to the other.
 */
#include "CommandLine.h"

#include "ProgramName.h"

#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>

std::optional<QString> commandLineAnswer(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({version, help});
    // Unknown options make the parse fail, but the known ones are still read.
    parser.parse(arguments);
    // Help is tested first, so "-v -h" gives the usage text alone.
    if (parser.isSet(help)) {
        return QStringLiteral("Usage: %1 [--help] [--version]\n"
                              "Shows a diagram of a window unit set into a wall opening and a\n"
                              "fixed reference table of opening dimensions.\n"
                              "\n"
                              "  -h, --help     show this help and exit\n"
                              "  -v, --version  show the version and exit\n")
            .arg(QLatin1StringView(programName));
    }
    if (parser.isSet(version))
        return QStringLiteral("%1 %2\n").arg(QLatin1StringView(programName), MORVALEN_VERSION);
    return std::nullopt;
}

void answerCommandLine(int argc, char *argv[])
{
    QStringList arguments;
    // The program's name stays at index 0, since the parser skips the first entry and would
    // otherwise miss a real option.
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const std::optional<QString> answer = commandLineAnswer(arguments)) {
        std::fputs(answer->toLocal8Bit().constData(), stdout);
        // Flushing here lets a write error that buffering had put off, such as a full disk, still
        // reach the exit code.
        std::exit(std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE);
    }
}
