// Qt on Windows draws on the desktop it runs in and opens no display, so there is no server to
// ask, X or Wayland.
#include "System.h"

TXServerAnswer askXServer(const QString &)
{
    return {};
}

bool waylandCompositorAnswers(const QString &)
{
    return false;
}
