// The application icon: one design drawn at six sizes, 16 to 256 pixels.
#pragma once

#include <QIcon>
#include <QImage>
#include <QList>

// Every image of the icon, smallest first: raw RGBA pixels, packed in the program's resources in
// the folder that the program names (MORVALEN_ICON_RESOURCES, app/CMakeLists.txt), so that no
// image decoder is loaded for them. They are unpacked at each call and not kept: a window hands
// them to the desktop once, when it is made, and 360 KB of pixels need not stay in memory.
QList<QImage> applicationIconImages();

// The icon as Qt gives it to the windows it makes for the program, such as message boxes: the
// images up to 48 pixels, which serve a title bar.
QIcon applicationIcon();
