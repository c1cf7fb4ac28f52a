// The application icon, as the program gives it to its windows and through them to the desktop.
#pragma once

#include <QIcon>
#include <QString>

// The icon at every size it was drawn at, from the square images in the resource folder: raw
// RGBA pixels read in place, so that no image decoder is loaded for them. The desktop is given
// each image as it is, whatever the screen's device pixel ratio.
QIcon applicationIcon(const QString &resourceFolder);
