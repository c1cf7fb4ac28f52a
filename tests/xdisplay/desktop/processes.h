// The programs that make up a test's desktop, started and stopped the same way.
#pragma once

#include <QByteArray>
#include <QProcess>

// Asks the process to end, and kills it if it has not ended within the grace time.
void stopProcess(QProcess &process, int graceMs);

// The first line the process writes, without its line break; empty when none comes in time.
QByteArray firstLineOf(QProcess &process, int timeoutMs);
