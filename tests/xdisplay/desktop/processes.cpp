/*
 * Ends processes and reads their first line of output, blocking the caller meanwhile.
 */
#include "processes.h"

#include <QDeadlineTimer>

void stopProcess(QProcess &process, int graceMs)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(graceMs)) {
        process.kill();
        process.waitForFinished();
    }
}

QByteArray firstLineOf(QProcess &process, int timeoutMs)
{
    // One deadline covers every wait, so output arriving in pieces cannot stretch the timeout.
    const QDeadlineTimer deadline(timeoutMs);
    while (!process.canReadLine() && process.waitForReadyRead(int(deadline.remainingTime()))) {
    }
    return process.readLine().trimmed();
}
