// Windows' input methods are part of the system, not daemons that can end while the program runs.
#include "System.h"

void watchInputMethod()
{
}

bool inputMethodIsAway()
{
    return false;
}
