// Qt on Windows draws on the desktop it runs in and opens no display, so no server can refuse
// it.
#include "System.h"

QString xServerRefusal(const QString &)
{
    return {};
}
