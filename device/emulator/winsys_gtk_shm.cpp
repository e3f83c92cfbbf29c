// winsys_gtk_shm.cpp: shows rectangles of the window image through the
// X server's shared-memory extension (see winsys_gtk_shm.h).
#include "winsys_gtk_shm.h"

#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <gdk/gdkx.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

namespace {

struct Shared {
    uint32_t *image = nullptr; // the shared memory, for the program's life
    int shmid = -1;
    Display *dpy = nullptr; // set while bound
    Window xid = 0;
    GC gc = nullptr;
    XShmSegmentInfo info{};
    XImage *ximage = nullptr;
    Visual *visual = nullptr;
    int depth = 0;
    int w = 0, h = 0;
    int ox = 0, oy = 0; // the drawing area's place in the toplevel window
    GtkWidget *area = nullptr;
};
Shared shm;

// Shared memory only reaches a server on this machine: a display named
// ":0" or "unix:0" (a "host:0" display is reached by the network, and
// the server would attach its own segment of that number).
bool local_display(const char *name) {
    if (!name)
        return false;
    const char *colon = strrchr(name, ':');
    if (!colon)
        return false;
    size_t host = size_t(colon - name);
    return host == 0 || (host == 4 && strncmp(name, "unix", 4) == 0);
}

void drop_image(void) {
    if (!shm.ximage)
        return;
    shm.ximage->data = nullptr; // the memory is ours, not the image's
    XDestroyImage(shm.ximage);
    shm.ximage = nullptr;
}

// An image record over the memory, w x h, with rows exactly w pixels long.
bool make_image(int w, int h) {
    drop_image();
    XImage *im = XShmCreateImage(shm.dpy, shm.visual, unsigned(shm.depth), ZPixmap,
                                 reinterpret_cast<char *>(shm.image), &shm.info, unsigned(w),
                                 unsigned(h));
    if (!im)
        return false;
    shm.ximage = im;
    if (im->bits_per_pixel != 32 || im->bytes_per_line != w * 4) {
        drop_image();
        return false;
    }
    shm.w = w;
    shm.h = h;
    return true;
}

// Where the drawing area lies in the toplevel's X window (a window that
// draws its own frame puts its content inside a margin).
void place_area(void) {
    GtkWidget *top = gtk_widget_get_toplevel(shm.area);
    int x = 0, y = 0;
    if (!gtk_widget_translate_coordinates(shm.area, top, 0, 0, &x, &y))
        x = y = 0;
    shm.ox = x;
    shm.oy = y;
}

} // namespace

uint32_t *shm_image_create(size_t bytes) {
    if (shm.image || bytes == 0)
        return nullptr;
    int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return nullptr;
    void *p = shmat(id, nullptr, 0);
    // Marked for removal at once: the segment goes with its last user, even
    // if the program is killed. The server may still attach it meanwhile.
    shmctl(id, IPC_RMID, nullptr);
    if (p == reinterpret_cast<void *>(-1))
        return nullptr;
    shm.image = static_cast<uint32_t *>(p);
    shm.shmid = id;
    return shm.image;
}

int shm_bind(GtkWidget *area, uint32_t *image, int w, int h) {
    if (!shm.image || image != shm.image || shm.dpy || !area)
        return 0;
    GtkWidget *top = gtk_widget_get_toplevel(area);
    GdkWindow *window = top ? gtk_widget_get_window(top) : nullptr;
    GdkDisplay *display = gtk_widget_get_display(area);
    if (!window || !GDK_IS_X11_DISPLAY(display) || !GDK_IS_X11_WINDOW(window) ||
        gtk_widget_get_scale_factor(area) != 1)
        return 0;
    Display *dpy = GDK_DISPLAY_XDISPLAY(display);
    if (!local_display(DisplayString(dpy)) || !XShmQueryExtension(dpy))
        return 0;
    GdkVisual *gv = gdk_window_get_visual(window);
    Visual *visual = gdk_x11_visual_get_xvisual(gv);
    // The image holds 0x00RRGGBB in each 32-bit word.
    if (!visual || visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 ||
        visual->blue_mask != 0xff)
        return 0;
    shm.info.shmid = shm.shmid;
    shm.info.shmaddr = reinterpret_cast<char *>(shm.image);
    shm.info.readOnly = True;
    gdk_x11_display_error_trap_push(display);
    Status attached = XShmAttach(dpy, &shm.info);
    XSync(dpy, False);
    if (gdk_x11_display_error_trap_pop(display) || !attached)
        return 0;
    shm.dpy = dpy;
    shm.visual = visual;
    shm.depth = gdk_visual_get_depth(gv);
    shm.xid = GDK_WINDOW_XID(window);
    shm.area = area;
    XGCValues values;
    values.graphics_exposures = False;
    shm.gc = XCreateGC(dpy, shm.xid, GCGraphicsExposures, &values);
    if (!make_image(w, h)) {
        shm_unbind();
        return 0;
    }
    place_area();
    return 1;
}

void shm_resize(int w, int h) {
    if (!shm.dpy)
        return;
    if (!make_image(w, h)) {
        shm_unbind();
        return;
    }
    place_area();
}

int shm_present(int x, int y, int w, int h) {
    if (!shm.dpy || !shm.ximage)
        return 0;
    // Clipped to the image: the request names pixels of the shared memory.
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (w > shm.w - x)
        w = shm.w - x;
    if (h > shm.h - y)
        h = shm.h - y;
    if (w <= 0 || h <= 0)
        return 1;
    // No completion event is asked for: the server reads the pixels as it
    // takes the request, long before the next frame changes them, and a
    // late read would only show a later stage of the same refresh.
    XShmPutImage(shm.dpy, shm.xid, shm.gc, shm.ximage, x, y, x + shm.ox, y + shm.oy, unsigned(w),
                 unsigned(h), False);
    XFlush(shm.dpy);
    return 1;
}

void shm_unbind(void) {
    if (!shm.dpy)
        return;
    drop_image();
    if (shm.gc)
        XFreeGC(shm.dpy, shm.gc);
    XShmDetach(shm.dpy, &shm.info);
    XFlush(shm.dpy);
    shm.gc = nullptr;
    shm.dpy = nullptr;
    shm.xid = 0;
    shm.area = nullptr;
}

#else // a GTK without X11: the window always paints through GTK

uint32_t *shm_image_create(size_t) { return nullptr; }
int shm_bind(GtkWidget *, uint32_t *, int, int) { return 0; }
void shm_resize(int, int) {}
int shm_present(int, int, int, int) { return 0; }
void shm_unbind(void) {}

#endif
