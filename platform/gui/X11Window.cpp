// The X11 child window: a window of our own inside the host's, on a display connection of
// our own, touched only from inside the host's calls (create, pumpEvents, present and the
// destructor all run in effEditOpen, effEditIdle or effEditClose). Xlib is never set up for
// threads here: only a program may do that, before anything else.
//
// X errors: a host may destroy its window before closing ours, and every request we make
// afterwards then fails (BadWindow, BadDrawable). Xlib's error handler is one per process and
// the host's own (or Xlib's default, which ends the process). So we never set it: the
// connection's wire-to-error vector (XESetWireToError, Xlib's per-display hook for turning
// an error off the wire into an event) gets a filter of ours for every error code. It sees
// each error of our connection before the process's handler would, notes it and drops it.
// Errors of the host's connections never pass through it, and no other thread can find our
// handler in place of its own.
#include <cstdint>
#include <cstring>

#include "platform/gui/FrameBuffer.h"
#include "platform/gui/PlatformWindow.h"
#include "platform/gui/XftDpi.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
// Last: it is written for C and defines min and max.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace {

// The connection whose call is under way on this thread, so that the error filter can
// note its errors (they arrive only while we call into Xlib on it).
thread_local int* pendingErrors = nullptr;

Bool dropError(Display* /*display*/, XErrorEvent* /*error*/, xError* /*wire*/)
{
    if (pendingErrors != nullptr) {
        ++*pendingErrors;
    }
    return False; // never reaches the process's error handler
}

// Counts the errors of our connection while one call of ours runs.
class ErrorTrap
{
public:
    explicit ErrorTrap(int& errors) : previous(pendingErrors) { pendingErrors = &errors; }
    ~ErrorTrap() { pendingErrors = previous; }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

private:
    int* previous;
};

bool hasPictureMasks(const Visual* visual)
{
    return visual->red_mask == 0xff0000 && visual->green_mask == 0x00ff00 && visual->blue_mask == 0x0000ff;
}

// A depth of 24 must be stored in 32-bit pixels for the buffer to go out as it is.
bool depth24Has32BitPixels(Display* display)
{
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    bool found = false;
    for (int i = 0; i < count; ++i) {
        if (formats[i].depth == 24) {
            found = formats[i].bits_per_pixel == 32;
        }
    }
    if (formats != nullptr) {
        XFree(formats);
    }
    return found;
}

CButtonState modifiers(unsigned int state)
{
    CButtonState buttons = 0;
    if (state & ShiftMask) {
        buttons |= kShift;
    }
    if (state & ControlMask) {
        buttons |= kControl;
    }
    if (state & Mod1Mask) {
        buttons |= kAlt;
    }
    return buttons;
}

CButtonState heldButtons(unsigned int state)
{
    CButtonState buttons = modifiers(state);
    if (state & Button1Mask) {
        buttons |= kLButton;
    }
    if (state & Button2Mask) {
        buttons |= kMButton;
    }
    if (state & Button3Mask) {
        buttons |= kRButton;
    }
    return buttons;
}

CButtonState buttonBit(unsigned int button)
{
    switch (button) {
    case Button1: return kLButton;
    case Button2: return kMButton;
    case Button3: return kRButton;
    default: return 0;
    }
}

class X11Window final : public PlatformWindow
{
public:
    X11Window(const FrameBuffer& pixels, WindowEvents& events) : pixels(pixels), events(events) {}
    ~X11Window() override;

    // In parent; with no parent, a top-level window of its own with this title.
    bool open(Window parent, const char* title = nullptr);
    void pumpEvents() override;
    void present(const CRect& area) override;
    void resized() override;
    void* nativeHandle() const override { return reinterpret_cast<void*>(window); }
    bool closeRequested() const override { return closeAsked; }

private:
    void setSizeHints();
    void releaseImage();
    bool chooseVisual(const XWindowAttributes& parentAttributes);
    bool createImage();
    void createSharedImage();
    void releaseSharedImage();
    void put(const CRect& area);
    void dispatch(const XEvent& event, CRect& exposed);

    const FrameBuffer& pixels;
    WindowEvents& events;
    Display* display = nullptr;
    int errors = 0;
    Window window = 0;
    bool shown = false;     // made, mapped, with its image
    bool destroyed = false; // by the host, with its own window
    Visual* visual = nullptr;
    Colormap colormap = 0; // ours, when the parent's visual does not suit the buffer
    GC gc = nullptr;
    XImage* image = nullptr; // plain: points into the buffer; shared: into the segment
    XShmSegmentInfo segment{};
    bool shared = false;
    Atom deleteWindow = 0; // a top-level window's close button sends it
    bool closeAsked = false;
};

bool X11Window::open(Window parent, const char* title)
{
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    ErrorTrap trap(errors);
    // Before any request of ours, so that even the first error is ours to drop.
    for (int code = 1; code < 256; ++code) {
        XESetWireToError(display, code, dropError);
    }
    if (title != nullptr) {
        parent = DefaultRootWindow(display);
    }

    XWindowAttributes parentAttributes{};
    if (parent == 0 || !XGetWindowAttributes(display, parent, &parentAttributes) || errors != 0) {
        return false;
    }
    if (!chooseVisual(parentAttributes) || !depth24Has32BitPixels(display)) {
        return false;
    }

    const int width = pixels.width();
    const int height = pixels.height();
    XSetWindowAttributes attributes{};
    unsigned long mask = CWBackPixmap | CWBorderPixel | CWEventMask | CWBitGravity;
    attributes.background_pixmap = None; // no clearing before an expose: we paint it all
    attributes.border_pixel = 0;
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            StructureNotifyMask;
    if (colormap != 0) {
        attributes.colormap = colormap;
        mask |= CWColormap;
    }
    window = XCreateWindow(display, parent, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                           24, InputOutput, visual, mask, &attributes);

    setSizeHints();

    if (title != nullptr) {
        XStoreName(display, window, title);
        // The window manager's close button asks rather than cutting the connection, which
        // would end the host's process.
        deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(display, window, &deleteWindow, 1);
    }

    XGCValues values{};
    values.graphics_exposures = False;
    gc = XCreateGC(display, window, GCGraphicsExposures, &values);
    XMapWindow(display, window);
    XSync(display, False);
    if (errors != 0 || !createImage()) {
        return false;
    }
    shown = true;
    return true;
}

// The host sizes its window by these; the editor keeps one size at each scale.
void X11Window::setSizeHints()
{
    if (XSizeHints* hints = XAllocSizeHints()) {
        hints->flags = PMinSize | PMaxSize;
        hints->min_width = hints->max_width = pixels.width();
        hints->min_height = hints->max_height = pixels.height();
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
    }
}

void X11Window::resized()
{
    ErrorTrap trap(errors);
    if (!shown || destroyed) {
        return;
    }
    releaseImage();
    setSizeHints();
    XResizeWindow(display, window, static_cast<unsigned>(pixels.width()), static_cast<unsigned>(pixels.height()));
    XSync(display, False);
    shown = createImage();
}

void X11Window::releaseImage()
{
    if (shared) {
        XShmDetach(display, &segment);
        XSync(display, False); // the server lets go of the segment before we do
        releaseSharedImage();
    } else if (image != nullptr) {
        image->data = nullptr; // the buffer is not ours
        XDestroyImage(image);
        image = nullptr;
    }
}

bool X11Window::chooseVisual(const XWindowAttributes& parentAttributes)
{
    if (parentAttributes.depth == 24 && parentAttributes.visual->c_class == TrueColor &&
        hasPictureMasks(parentAttributes.visual)) {
        visual = parentAttributes.visual;
        return true;
    }
    // A parent of another depth (an alpha visual, say): a 24-bit visual with a colormap of
    // our own, which a child of another visual needs.
    const int screen = XScreenNumberOfScreen(parentAttributes.screen);
    XVisualInfo info{};
    if (!XMatchVisualInfo(display, screen, 24, TrueColor, &info) || !hasPictureMasks(info.visual)) {
        return false;
    }
    visual = info.visual;
    colormap = XCreateColormap(display, RootWindow(display, screen), visual, AllocNone);
    return true;
}

bool X11Window::createImage()
{
    createSharedImage();
    if (shared) {
        return true;
    }
    // Points at the buffer at each put; Xlib only reads it.
    image = XCreateImage(display, visual, 24, ZPixmap, 0, nullptr, static_cast<unsigned>(pixels.width()),
                         static_cast<unsigned>(pixels.height()), 32, pixels.stride());
    if (image == nullptr) {
        return false;
    }
    // The buffer's words are in this machine's order; Xlib swaps them for a server of the
    // other order.
    image->byte_order = LSBFirst;
    return true;
}

// The shared-memory extension saves the copy through the socket, but only a server on this
// machine can attach the segment: a remote display (or one without the extension) fails
// here, and the plain image serves instead.
void X11Window::createSharedImage()
{
    if (!XShmQueryExtension(display) || ImageByteOrder(display) != LSBFirst) {
        return;
    }
    image = XShmCreateImage(display, visual, 24, ZPixmap, nullptr, &segment, static_cast<unsigned>(pixels.width()),
                            static_cast<unsigned>(pixels.height()));
    if (image == nullptr) {
        return;
    }
    segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * image->height,
                           IPC_CREAT | 0600);
    if (segment.shmid >= 0) {
        void* address = shmat(segment.shmid, nullptr, 0);
        segment.shmaddr = address == reinterpret_cast<void*>(-1) ? nullptr : static_cast<char*>(address);
    }
    if (segment.shmaddr != nullptr) {
        image->data = segment.shmaddr;
        segment.readOnly = True;
        const int before = errors;
        XShmAttach(display, &segment);
        XSync(display, False);
        shared = errors == before;
    }
    if (segment.shmid >= 0) {
        // Gone as soon as both sides detach, whatever becomes of this process.
        shmctl(segment.shmid, IPC_RMID, nullptr);
    }
    if (!shared) {
        releaseSharedImage();
    }
}

void X11Window::releaseSharedImage()
{
    if (segment.shmaddr != nullptr) {
        shmdt(segment.shmaddr);
        segment.shmaddr = nullptr;
    }
    segment.shmid = -1;
    if (image != nullptr) {
        image->data = nullptr;
        XDestroyImage(image);
        image = nullptr;
    }
    shared = false;
}

X11Window::~X11Window()
{
    if (display == nullptr) {
        return;
    }
    {
        ErrorTrap trap(errors);
        if (window != 0 && !destroyed) {
            // Fails harmlessly when the host has destroyed its window, and ours with it, and
            // we have not been told yet.
            XDestroyWindow(display, window);
        }
        releaseImage();
        if (gc != nullptr) {
            XFreeGC(display, gc);
        }
        if (colormap != 0) {
            XFreeColormap(display, colormap);
        }
        XCloseDisplay(display);
    }
}

void X11Window::put(const CRect& area)
{
    const CRect part = area.intersect(pixels.bounds());
    if (part.isEmpty() || !shown || destroyed) {
        return;
    }
    const auto width = static_cast<unsigned>(part.width());
    const auto height = static_cast<unsigned>(part.height());
    if (shared) {
        for (CCoord y = part.top; y < part.bottom; ++y) {
            std::memcpy(image->data + static_cast<std::size_t>(y) * image->bytes_per_line + part.left * 4,
                        pixels.row(y) + part.left, static_cast<std::size_t>(part.width()) * 4);
        }
        XShmPutImage(display, window, gc, image, part.left, part.top, part.left, part.top, width, height, False);
        // The segment is written again at the next present: the server must be done with it.
        XSync(display, False);
    } else {
        image->data = reinterpret_cast<char*>(const_cast<std::uint32_t*>(pixels.data()));
        XPutImage(display, window, gc, image, part.left, part.top, part.left, part.top, width, height);
        image->data = nullptr;
        XFlush(display);
    }
}

void X11Window::present(const CRect& area)
{
    ErrorTrap trap(errors);
    put(area);
}

void X11Window::pumpEvents()
{
    ErrorTrap trap(errors);
    CRect exposed;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        dispatch(event, exposed);
    }
    // The buffer holds the picture already: exposed parts are copied, once per pump.
    put(exposed);
}

void X11Window::dispatch(const XEvent& event, CRect& exposed)
{
    if (event.xany.window != window) {
        return;
    }
    switch (event.type) {
    case Expose:
        exposed = exposed.unite(CRect(event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                                      event.xexpose.y + event.xexpose.height));
        break;
    case ButtonPress: {
        const XButtonEvent& b = event.xbutton;
        const CPoint where(b.x, b.y);
        if (b.button == Button4 || b.button == Button5) {
            events.windowWheel(where, b.button == Button4 ? 1.0f : -1.0f, heldButtons(b.state));
        } else if (const CButtonState pressed = buttonBit(b.button)) {
            // The state is the one before the press.
            events.windowMouseDown(where, heldButtons(b.state) | pressed);
        }
        break;
    }
    case ButtonRelease: {
        const XButtonEvent& b = event.xbutton;
        if (const CButtonState released = buttonBit(b.button)) {
            events.windowMouseUp(CPoint(b.x, b.y), heldButtons(b.state) | released);
        }
        break;
    }
    case MotionNotify:
        events.windowMouseMoved(CPoint(event.xmotion.x, event.xmotion.y), heldButtons(event.xmotion.state));
        break;
    case DestroyNotify:
        // The host destroyed its window, and ours with it.
        destroyed = true;
        break;
    case ClientMessage:
        if (deleteWindow != 0 && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
            closeAsked = true;
        }
        break;
    default:
        break;
    }
}

} // namespace

// "Xft.dpi:\t192" among the server's resources (what desktops set for a scaled screen).
double PlatformWindow::systemScale(void* /*parent*/)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 0.0;
    }
    double factor = 0.0;
    if (const char* resources = XResourceManagerString(display)) {
        factor = xftDpiScale(resources);
    }
    XCloseDisplay(display);
    return factor;
}

std::unique_ptr<PlatformWindow> PlatformWindow::createTopLevel(const char* title, const FrameBuffer& pixels,
                                                               WindowEvents& events)
{
    auto window = std::make_unique<X11Window>(pixels, events);
    if (title == nullptr || !window->open(0, title)) {
        return nullptr;
    }
    return window;
}

std::unique_ptr<PlatformWindow> PlatformWindow::create(void* parent, const FrameBuffer& pixels, WindowEvents& events)
{
    auto window = std::make_unique<X11Window>(pixels, events);
    if (!window->open(static_cast<Window>(reinterpret_cast<std::uintptr_t>(parent)))) {
        return nullptr;
    }
    return window;
}
