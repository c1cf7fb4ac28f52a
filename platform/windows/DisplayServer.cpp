// Qt on Windows draws on the desktop it runs in and opens no display, so there is no server to
// ask.
#include "System.h"

TXServerAnswer askXServer(const QString &)
{
    return {};
}
