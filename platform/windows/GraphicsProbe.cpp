// Qt's Windows plugin asks Direct3D 9 which graphics adapter drives the main display as it makes
// the first window of the kind Qt::Window, so that an OpenGL window can be kept to that adapter's
// screen. Making a Direct3D 9 object loads the display driver: on Windows its user-mode part;
// under Wine an OpenGL context of Wine's own, with Mesa's software rasteriser where there is no
// GPU. The program draws nothing with the GPU, so Qt is given no Direct3D 9, the answer it gets
// on a machine without one, and makes the windows without loading the driver.
#include <d3d9.h>

// Defined here, it takes the place of d3d9.dll's export, which the executable then no longer
// imports.
extern "C" IDirect3D9 *WINAPI Direct3DCreate9(UINT)
{
    return nullptr;
}
