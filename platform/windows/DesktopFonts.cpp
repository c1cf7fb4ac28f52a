// The faces of Windows: Qt asks the system for the family by its name, and the system gives
// its own stand-in (its font substitutes) where the family is not installed.
#include "System.h"

QString desktopFamily(const QString &family)
{
    return family;
}
