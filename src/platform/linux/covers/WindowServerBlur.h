#pragma once

#include <cstdint>

// The compositor's blur behind a window, asked for by name at run time: the
// _KDE_NET_WM_BLUR_BEHIND_REGION property, which a compositor that blurs
// announces on the root window while it owns the _NET_WM_CM_S<n> selection.
namespace WindowServerBlur {
// Whether a compositor runs on the default screen.
bool compositing();
// Whether a compositor runs and announces blur behind windows.
bool available();
// Radius 2 and above: blur behind the whole window; below 2: no blur. The
// compositor chooses the strength. False when blur is unavailable, the window
// number is 0 or the server refused the change.
bool set(int radius, uint32_t window);
}
