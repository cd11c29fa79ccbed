#include "tests/support/X11TestHost.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

int openDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr) {
            ++count;
        }
        closedir(dir);
    }
    return count;
}

int ownSharedSegments()
{
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line); // the heading
    int count = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        long key = 0, id = 0, size = 0, creator = 0;
        std::string perms;
        fields >> key >> id >> perms >> size >> creator;
        if (creator == getpid()) {
            ++count;
        }
    }
    return count;
}

bool idleUntil(const std::function<bool()>& done, const std::function<void()>& idle)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        idle();
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

X11TestHost::X11TestHost() : connection(XOpenDisplay(nullptr))
{
}

X11TestHost::~X11TestHost()
{
    if (connection != nullptr) {
        XCloseDisplay(connection);
    }
}

Window X11TestHost::makeWindow(int x, int y, int width, int height)
{
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x203040;
    attributes.event_mask = StructureNotifyMask;
    const Window window =
        XCreateWindow(connection, DefaultRootWindow(connection), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWBackPixel | CWEventMask, &attributes);
    XMapWindow(connection, window);
    XEvent event;
    do {
        XWindowEvent(connection, window, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
    return window;
}

std::vector<Window> X11TestHost::childrenOf(Window window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree(connection, window, &root, &parent, &children, &count)) {
        result.assign(children, children + count);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return result;
}

int X11TestHost::differingPixels(Window window, const std::uint32_t* expected, int width, int height,
                                 const CRect& area)
{
    XSync(connection, False);
    XImage* shot = XGetImage(connection, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                             AllPlanes, ZPixmap);
    if (shot == nullptr) {
        return -1;
    }
    int differing = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if ((XGetPixel(shot, x, y) & 0xffffff) != (expected[y * width + x] & 0xffffff)) {
                ++differing;
            }
        }
    }
    XDestroyImage(shot);
    return differing;
}

namespace {
int attachErrors = 0;
int countAttachError(Display*, XErrorEvent*)
{
    ++attachErrors;
    return 0;
}
} // namespace

bool X11TestHost::attachesPrivateSegments()
{
    if (!XShmQueryExtension(connection)) {
        return false;
    }
    XShmSegmentInfo segment{};
    segment.shmid = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
    if (segment.shmid < 0) {
        return false;
    }
    segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    shmctl(segment.shmid, IPC_RMID, nullptr);
    XSync(connection, False);
    attachErrors = 0;
    XErrorHandler previous = XSetErrorHandler(countAttachError);
    XShmAttach(connection, &segment);
    XSync(connection, False);
    const bool attached = attachErrors == 0;
    if (attached) {
        XShmDetach(connection, &segment);
        XSync(connection, False);
    }
    XSetErrorHandler(previous);
    shmdt(segment.shmaddr);
    return attached;
}

void X11TestHost::moveTo(int x, int y)
{
    XTestFakeMotionEvent(connection, DefaultScreen(connection), x, y, CurrentTime);
    XSync(connection, False);
}

void X11TestHost::button(unsigned int number, bool press)
{
    XTestFakeButtonEvent(connection, number, press ? True : False, CurrentTime);
    XSync(connection, False);
}

void X11TestHost::key(unsigned long keysym, bool press)
{
    XTestFakeKeyEvent(connection, XKeysymToKeycode(connection, keysym), press ? True : False, CurrentTime);
    XSync(connection, False);
}
