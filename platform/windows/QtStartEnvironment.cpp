// On Windows the program's environment is left as it is: Qt there opens no X display, starts
// no bus and makes no runtime folder, and a DISPLAY in the environment, as Wine passes on, is
// not Qt's business.
#include "System.h"

TQtStartEnvironment::TQtStartEnvironment() = default;

TQtStartEnvironment::~TQtStartEnvironment() = default;
