// The scale an X server's resources ask for: Xft.dpi (96 is 1.0), the setting desktops
// change for a scaled screen. Kept apart from the window so that it can be tested without
// a server.
#pragma once

// 0 when the text sets no Xft.dpi, or one that is no positive number.
double xftDpiScale(const char* resources);
