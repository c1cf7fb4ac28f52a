// On Windows the program's environment is left as it is: Qt there opens no X display, starts
// no bus and makes no runtime folder, and a DISPLAY in the environment, as Wine passes on, is
// not Qt's business. Windows sets no limit that the session's rules look at; a scale that
// would leave every window unseen ends the program as on Linux.
#include "OutOfMemory.h"
#include "System.h"

#include <limits>

TQtStartEnvironment::TQtStartEnvironment()
{
    constexpr quint64 none = std::numeric_limits<quint64>::max();
    const QString refusal = sessionRefusal(QProcessEnvironment::systemEnvironment(), {none, none});
    if (!refusal.isEmpty())
        exitSaying(refusal.toLocal8Bit().constData());
}

TQtStartEnvironment::~TQtStartEnvironment() = default;
