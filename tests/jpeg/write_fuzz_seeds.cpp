// Writes the fixture streams into a folder, as the seed corpus of the fuzz target.
#include "jpegfixtures.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <utility>

int main(int argc, char **argv)
{
    // Exit code 2 marks a wrong call, 1 a seed that could not be written.
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    // The folder must exist already: opening a file for writing does not create it.
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QImage picture = quadrantPicture(61, 45);
    const std::pair<const char *, QByteArray> seeds[] = {
        {"grey-progressive.jpg", encodeGreyProgressive(picture)},
        {"colour-baseline.jpg", encodeColourBaseline(picture)},
        {"cmyk.jpg", encodeCmyk(picture)},
        {"scan-per-coefficient.jpg", encodeColourScanPerCoefficient(picture)},
        {"tables-only.jpg", encodeTablesOnly()},
    };
    for (const auto &[name, stream] : seeds) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        // A short write counts as a failure too, so a truncated stream is not taken for a good
        // seed. The first failure ends the run and leaves the seeds written before it in place.
        if (!file.open(QIODevice::WriteOnly) || file.write(stream) != stream.size()) {
            std::fprintf(stderr, "Cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
