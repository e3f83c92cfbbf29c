// winsys_gtk.cpp: the emulator's desktop window under GTK 3: a fixed 600 x 800
// drawing area showing the window image, desktop input queued as messages.
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <fcntl.h>
#include <glib-unix.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "winsys.h"
#include "winsys_gtk_shm.h"

namespace {

// GDK key values -> the Windows virtual-key codes the emulator's key table
// speaks. The numeric pad's navigation keys (Num Lock off) count as the
// keys they stand for, as on Windows.
struct KeyCode {
    guint keyval;
    int vk;
};
// clang-format off
const KeyCode kKeyCodes[] = {
    {GDK_KEY_BackSpace, 0x08}, {GDK_KEY_Tab, 0x09},        {GDK_KEY_Return, 0x0D},
    {GDK_KEY_KP_Enter, 0x0D},  {GDK_KEY_Escape, 0x1B},     {GDK_KEY_space, 0x20},
    {GDK_KEY_Page_Up, 0x21},   {GDK_KEY_Page_Down, 0x22},  {GDK_KEY_End, 0x23},
    {GDK_KEY_KP_End, 0x23},    {GDK_KEY_Home, 0x24},       {GDK_KEY_KP_Home, 0x24},
    {GDK_KEY_Left, 0x25},      {GDK_KEY_KP_Left, 0x25},    {GDK_KEY_Up, 0x26},
    {GDK_KEY_KP_Up, 0x26},     {GDK_KEY_Right, 0x27},      {GDK_KEY_KP_Right, 0x27},
    {GDK_KEY_Down, 0x28},      {GDK_KEY_KP_Down, 0x28},    {GDK_KEY_Insert, 0x2D},
    {GDK_KEY_KP_Insert, 0x2D}, {GDK_KEY_Delete, 0x2E},     {GDK_KEY_KP_Delete, 0x2E},
    {GDK_KEY_KP_Multiply, 0x6A}, {GDK_KEY_KP_Add, 0x6B},   {GDK_KEY_KP_Subtract, 0x6D},
    {GDK_KEY_KP_Divide, 0x6F}, {GDK_KEY_F1, 0x70},         {GDK_KEY_F2, 0x71},
    {GDK_KEY_F3, 0x72},        {GDK_KEY_F4, 0x73},         {GDK_KEY_F5, 0x74},
    {GDK_KEY_F6, 0x75},        {GDK_KEY_F7, 0x76},         {GDK_KEY_F8, 0x77},
    {GDK_KEY_F9, 0x78},        {GDK_KEY_F10, 0x79},        {GDK_KEY_F11, 0x7A},
    {GDK_KEY_F12, 0x7B},
};
// clang-format on

// Win32 message box types (low four bits) -> their buttons and answers;
// cancel is the answer when the box is closed, 0 where it has none.
struct BoxButton {
    const char *label;
    int answer;
};
struct BoxType {
    int type;
    BoxButton buttons[3];
    int cancel;
};
// clang-format off
const BoxType kBoxTypes[] = {
    {0, {{"OK", 1}, {nullptr, 0}, {nullptr, 0}}, 1},
    {1, {{"OK", 1}, {"Cancel", 2}, {nullptr, 0}}, 2},
    {2, {{"Abort", 3}, {"Retry", 4}, {"Ignore", 5}}, 0},
    {3, {{"Yes", 6}, {"No", 7}, {"Cancel", 2}}, 2},
    {4, {{"Yes", 6}, {"No", 7}, {nullptr, 0}}, 0},
    {5, {{"Retry", 4}, {"Cancel", 2}, {nullptr, 0}}, 2},
};
// clang-format on

// Messages taken per next_message at most, so input never starves the loop.
constexpr int kPumpBatch = 32;
// The loop asks for messages at every pass, which a flood of output makes
// frequent; asking the desktop once a millisecond is quick enough for input
// and saves most of the system calls.
constexpr gint64 kPumpIntervalUs = 1000;
// How long opening waits for the window's first drawing, in steps.
constexpr gint64 kFirstFrameWaitUs = 1000000;
constexpr int kFirstFrameStepMs = 5;
// The priority of the descriptors the idle wait watches: after GTK's own
// layout and redraw, so that a descriptor that stays ready (a shell that
// writes on) does not keep the window from drawing itself again.
constexpr gint kDescriptorPriority = GDK_PRIORITY_REDRAW + 1;

struct Gtk {
    int probed, usable;
    GtkWidget *window, *area, *menu;
    int closed;               // the window was closed; its image lives on
    int drawn;                // the window has shown its image at least once
    cairo_surface_t *surface; // shows image, w x h as the view is
    uint32_t *image;
    int pixels; // the image's size in pixels
    std::deque<WinMsg> queue;
    gint64 last_pump_us;  // monotonic time of the last look at the desktop
    GdkEvent *menu_event; // the right-button press the menu opens at
    int building_menu;    // radio items report activations while they are set up
    // A wake-up asked for (from a signal handler too): the flag ends the
    // wait it finds, the byte in the pipe the poll it lands in.
    volatile sig_atomic_t woken;
    int wake_pipe[2] = {-1, -1};
};
Gtk gtk;

void push(int kind, int code, int x, int y) { gtk.queue.push_back(WinMsg{kind, code, x, y}); }

void pump() {
    gtk.last_pump_us = g_get_monotonic_time();
    for (int i = 0; i < kPumpBatch && gtk_events_pending(); i++)
        gtk_main_iteration_do(FALSE);
}

gboolean on_draw(GtkWidget *, cairo_t *cr, gpointer) {
    gtk.drawn = 1;
    if (gtk.surface) {
        cairo_set_source_surface(cr, gtk.surface, 0, 0);
        cairo_paint(cr);
    }
    return TRUE;
}

gboolean on_key(GtkWidget *, GdkEventKey *event, gpointer) {
    int vk = 0;
    guint kv = event->keyval;
    if (kv >= GDK_KEY_a && kv <= GDK_KEY_z)
        vk = 'A' + int(kv - GDK_KEY_a);
    else if (kv >= GDK_KEY_A && kv <= GDK_KEY_Z)
        vk = 'A' + int(kv - GDK_KEY_A);
    else if (kv >= GDK_KEY_0 && kv <= GDK_KEY_9)
        vk = '0' + int(kv - GDK_KEY_0);
    else
        for (const KeyCode &k : kKeyCodes)
            if (k.keyval == kv) {
                vk = k.vk;
                break;
            }
    push(event->type == GDK_KEY_PRESS ? WM_KEY_DOWN : WM_KEY_UP, vk, 0, 0);
    return TRUE;
}

gboolean on_button(GtkWidget *, GdkEventButton *event, gpointer) {
    int x = int(event->x), y = int(event->y);
    if (event->type == GDK_BUTTON_PRESS && event->button == 1)
        push(WM_LBUTTON_DOWN, 0, x, y);
    else if (event->type == GDK_BUTTON_RELEASE && event->button == 1)
        push(WM_LBUTTON_UP, 0, x, y);
    else if (event->type == GDK_BUTTON_PRESS && event->button == 3) {
        if (gtk.menu_event)
            gdk_event_free(gtk.menu_event);
        gtk.menu_event = gdk_event_copy(reinterpret_cast<GdkEvent *>(event));
        push(WM_RBUTTON_DOWN, 0, int(event->x_root), int(event->y_root));
    } else if (event->type != GDK_BUTTON_RELEASE)
        push(WM_OTHER_BUTTON, int(event->button), x, y);
    return TRUE;
}

gboolean on_motion(GtkWidget *, GdkEventMotion *event, gpointer) {
    push(WM_MOUSE_MOVE, 0, int(event->x), int(event->y));
    return TRUE;
}

// The close button: the emulator hears of it and the window goes at once,
// as the desktop expects; what the program draws while it ends is not shown.
// The window is destroyed here and the desktop told at once: the program
// may not come back to the window system before it ends.
gboolean on_delete(GtkWidget *window, GdkEvent *, gpointer) {
    push(WM_CLOSE_REQUEST, 0, 0, 0);
    GdkDisplay *display = gtk_widget_get_display(window);
    gtk_widget_destroy(window);
    gdk_display_flush(display);
    return TRUE;
}

// The image stays: the emulator keeps writing into it until the program ends.
void on_destroy(GtkWidget *, gpointer) {
    shm_unbind();
    gtk.window = gtk.area = nullptr;
    gtk.menu = nullptr; // attached to the window, destroyed with it
    gtk.closed = 1;
}

void on_menu_activate(GtkMenuItem *item, gpointer) {
    if (gtk.building_menu)
        return;
    // A radio group also activates the entry that loses its mark.
    if (GTK_IS_CHECK_MENU_ITEM(item) && !gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)))
        return;
    push(WM_MENU_COMMAND, GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "command")), 0, 0);
}

GtkWidget *build_menu(const WinMenuEntry *entries, int radio, int checked) {
    GtkWidget *menu = gtk_menu_new();
    GSList *group = nullptr;
    for (const WinMenuEntry *e = entries; e->label || e->command; e++) {
        GtkWidget *item;
        if (!e->label) {
            item = gtk_separator_menu_item_new();
        } else if (e->children) {
            item = gtk_menu_item_new_with_label(e->label);
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(item),
                                      build_menu(e->children, e->radio, e->checked_command));
        } else {
            if (radio) {
                item = gtk_radio_menu_item_new_with_label(group, e->label);
                group = gtk_radio_menu_item_get_group(GTK_RADIO_MENU_ITEM(item));
                gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), e->command == checked);
            } else {
                item = gtk_menu_item_new_with_label(e->label);
            }
            g_object_set_data(G_OBJECT(item), "command", GINT_TO_POINTER(e->command));
            g_signal_connect(item, "activate", G_CALLBACK(on_menu_activate), nullptr);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    return menu;
}

gboolean on_timeout(gpointer flag) {
    *static_cast<int *>(flag) = 1;
    return G_SOURCE_REMOVE;
}

gboolean on_wake_pipe(gint fd, GIOCondition, gpointer) {
    char buf[64];
    while (read(fd, buf, sizeof buf) > 0) {
    }
    return G_SOURCE_CONTINUE;
}

// Runs GTK until ms have passed or a wake-up was asked for (which the next
// idle wait then takes).
void run_for(int ms) {
    int done = 0;
    guint id = g_timeout_add(guint(ms), on_timeout, &done);
    while (!done && !gtk.woken)
        g_main_context_iteration(nullptr, TRUE);
    gtk.last_pump_us = g_get_monotonic_time();
    if (!done)
        g_source_remove(id);
}

// The window draws with cairo alone: GDK is told not to load a GL driver
// (Mesa's software rasteriser and LLVM, about half of the resident memory),
// and the shell and the programs it starts get the environment unchanged.
int init_without_gl() {
    const char *old = getenv("GDK_GL");
    std::string saved = old ? old : "";
    setenv("GDK_GL", "disable", 1);
    int usable = gtk_init_check(nullptr, nullptr);
    if (old)
        setenv("GDK_GL", saved.c_str(), 1);
    else
        unsetenv("GDK_GL");
    return usable;
}

int gtk_probe(void) {
    if (!gtk.probed) {
        gtk.probed = 1;
        // The window class the reader's desktop build registers.
        gdk_set_program_class("AppWindow");
        gtk.usable = init_without_gl();
    }
    return gtk.usable;
}

// A cairo surface over the image at w x h; false when cairo cannot show it.
bool wrap_image(int w, int h) {
    if (gtk.surface)
        cairo_surface_destroy(gtk.surface);
    gtk.surface = nullptr;
    if (cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, w) != w * 4)
        return false;
    cairo_surface_t *s = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char *>(gtk.image), CAIRO_FORMAT_RGB24, w, h, w * 4);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    gtk.surface = s;
    return true;
}

int gtk_open(int w, int h, const char *title, uint32_t **image) {
    if (gtk.window || gtk.closed) {
        *image = gtk.image;
        return gtk.image != nullptr;
    }
    if (!gtk_probe())
        return 0;
    // The image is the emulator's memory, which cairo only looks at, so that
    // a turned view can lay the same pixels out in rows of another length.
    // Shared with the X server where it can be, so frames need no copy.
    gtk.image = shm_image_create(size_t(w) * size_t(h) * 4);
    if (!gtk.image)
        gtk.image = static_cast<uint32_t *>(calloc(size_t(w) * size_t(h), 4));
    if (!gtk.image)
        return 0;
    gtk.pixels = w * h;
    if (!wrap_image(w, h))
        fprintf(stderr, "obj=NULL\n"); // an image the window cannot show: the emulator still runs
    // The panel is white before anything is drawn: so is the window's
    // first frame.
    memset(gtk.image, 0xff, size_t(w) * size_t(h) * 4);
    if (gtk.surface)
        cairo_surface_mark_dirty(gtk.surface);

    gtk.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(gtk.window), title);
    gtk_window_set_resizable(GTK_WINDOW(gtk.window), FALSE);
    gtk.area = gtk_drawing_area_new();
    gtk_widget_set_size_request(gtk.area, w, h);
    gtk_widget_add_events(gtk.area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                        GDK_POINTER_MOTION_MASK);
    gtk_container_add(GTK_CONTAINER(gtk.window), gtk.area);
    g_signal_connect(gtk.area, "draw", G_CALLBACK(on_draw), nullptr);
    g_signal_connect(gtk.area, "button-press-event", G_CALLBACK(on_button), nullptr);
    g_signal_connect(gtk.area, "button-release-event", G_CALLBACK(on_button), nullptr);
    g_signal_connect(gtk.area, "motion-notify-event", G_CALLBACK(on_motion), nullptr);
    g_signal_connect(gtk.window, "key-press-event", G_CALLBACK(on_key), nullptr);
    g_signal_connect(gtk.window, "key-release-event", G_CALLBACK(on_key), nullptr);
    g_signal_connect(gtk.window, "delete-event", G_CALLBACK(on_delete), nullptr);
    g_signal_connect(gtk.window, "destroy", G_CALLBACK(on_destroy), nullptr);
    gtk_widget_show_all(gtk.window);
    if (pipe2(gtk.wake_pipe, O_NONBLOCK | O_CLOEXEC) == 0)
        g_unix_fd_add(gtk.wake_pipe[0], G_IO_IN, on_wake_pipe, nullptr);
    else
        gtk.wake_pipe[0] = gtk.wake_pipe[1] = -1;
    // The window is up once it has shown the white image (bounded, should
    // the desktop never ask for a drawing).
    gint64 until = g_get_monotonic_time() + kFirstFrameWaitUs;
    while (!gtk.drawn && g_get_monotonic_time() < until)
        run_for(kFirstFrameStepMs);
    gdk_display_flush(gtk_widget_get_display(gtk.window));
    shm_bind(gtk.area, gtk.image, w, h);
    pump();
    *image = gtk.image;
    return 1;
}

void gtk_set_size(int w, int h) {
    if (!gtk.area || w <= 0 || h <= 0 || w * h != gtk.pixels)
        return;
    wrap_image(w, h);
    shm_resize(w, h);
    // The window cannot be resized by the user: it follows its area.
    gtk_widget_set_size_request(gtk.area, w, h);
    gtk_window_resize(GTK_WINDOW(gtk.window), w, h);
    gtk_widget_queue_draw(gtk.area);
    pump();
}

void gtk_present(int x, int y, int w, int h) {
    if (!gtk.area || w <= 0 || h <= 0)
        return;
    if (gtk.surface)
        cairo_surface_mark_dirty_rectangle(gtk.surface, x, y, w, h);
    if (!shm_present(x, y, w, h))
        gtk_widget_queue_draw_area(gtk.area, x, y, w, h);
    pump();
}

int gtk_next_message(WinMsg *msg) {
    if (gtk.queue.empty() && gtk.window &&
        g_get_monotonic_time() - gtk.last_pump_us >= kPumpIntervalUs)
        pump();
    if (gtk.queue.empty())
        return 0;
    *msg = gtk.queue.front();
    gtk.queue.pop_front();
    return 1;
}

// The idle wait: the descriptors join GTK's own wait as sources of the main
// context, so one poll covers the desktop, them, the time-out and a wake-up
// asked for (which this wait then takes).
gboolean on_fd_ready(gint, GIOCondition, gpointer flag) {
    *static_cast<int *>(flag) = 1;
    return G_SOURCE_REMOVE;
}

void gtk_wait_ready(int ms, struct pollfd *fds, int n) {
    if (ms <= 0 || !gtk.queue.empty())
        return;
    if (!gtk.window) {
        if (n > 0)
            poll(fds, nfds_t(n), ms);
        return;
    }
    int ready = 0;
    guint ids[32];
    int nids = 0;
    for (int i = 0; i < n && nids < 32; i++) {
        int cond = G_IO_HUP | G_IO_ERR;
        if (fds[i].events & POLLIN)
            cond |= G_IO_IN;
        if (fds[i].events & POLLOUT)
            cond |= G_IO_OUT;
        ids[nids++] = g_unix_fd_add_full(kDescriptorPriority, fds[i].fd, GIOCondition(cond),
                                         on_fd_ready, &ready, nullptr);
    }
    int done = 0;
    guint timeout = g_timeout_add(guint(ms), on_timeout, &done);
    while (!done && !ready && gtk.queue.empty() && !gtk.woken)
        g_main_context_iteration(nullptr, TRUE);
    gtk.last_pump_us = g_get_monotonic_time();
    gtk.woken = 0;
    if (!done)
        g_source_remove(timeout);
    // A source that fired removed itself; the others go now.
    for (int i = 0; i < nids; i++) {
        GSource *source = g_main_context_find_source_by_id(nullptr, ids[i]);
        if (source && !g_source_is_destroyed(source))
            g_source_remove(ids[i]);
    }
}

// What GTK has pending is taken first, and only a message counts: its own
// work (a redraw after the window was uncovered, an idle job) is no input,
// and counted as such it would be for as long as a ready descriptor kept
// the idle wait from running it.
int gtk_has_message(void) {
    if (gtk.queue.empty() && gtk.window && gtk_events_pending())
        pump();
    return !gtk.queue.empty();
}

void gtk_popup_menu(const WinMenuEntry *entries, int, int) {
    if (!gtk.window)
        return;
    if (gtk.menu)
        gtk_widget_destroy(gtk.menu);
    gtk.building_menu = 1;
    gtk.menu = build_menu(entries, 0, 0);
    gtk.building_menu = 0;
    gtk_menu_attach_to_widget(GTK_MENU(gtk.menu), gtk.window, nullptr);
    gtk_widget_show_all(gtk.menu);
    gtk_menu_popup_at_pointer(GTK_MENU(gtk.menu), gtk.menu_event);
}

// The window keeps repainting while the refresh pauses between passes.
void gtk_sleep_ms(int ms) {
    if (ms <= 0)
        return;
    if (gtk.window)
        run_for(ms);
    else
        usleep(useconds_t(ms) * 1000);
}

int64_t gtk_wall_us(void) {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return int64_t(tv.tv_sec) * 1000000 + tv.tv_usec;
}

// The steady clock of timers and delays: monotonic, so that setting the
// desktop's clock neither fires nor stalls them, and counted from the time
// of day it started at, so that its values still read as times.
int64_t gtk_now_us(void) {
    static const int64_t offset = gtk_wall_us() - g_get_monotonic_time();
    return g_get_monotonic_time() + offset;
}

void gtk_pause_us(int us) {
    if (us > 0)
        usleep(useconds_t(us));
}

int gtk_message_box(const char *caption, const char *text, int type) {
    const BoxType *box = &kBoxTypes[0];
    for (const BoxType &b : kBoxTypes)
        if (b.type == (type & 0xf))
            box = &b;
    if (!gtk_probe())
        return box->buttons[0].answer;
    GtkWidget *dialog = gtk_message_dialog_new(gtk.window ? GTK_WINDOW(gtk.window) : nullptr,
                                               GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                               GTK_BUTTONS_NONE, "%s", text);
    gtk_window_set_title(GTK_WINDOW(dialog), caption);
    for (const BoxButton &b : box->buttons)
        if (b.label)
            gtk_dialog_add_button(GTK_DIALOG(dialog), b.label, b.answer);
    int answer = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    if (answer <= 0)
        answer = box->cancel ? box->cancel : box->buttons[0].answer;
    return answer;
}

void gtk_note_update(int, int, int, int, int, int) {}

void gtk_wake(void) {
    gtk.woken = 1;
    if (gtk.wake_pipe[1] >= 0) {
        int saved = errno;
        if (write(gtk.wake_pipe[1], "", 1) < 0) {
            // a full pipe wakes the poll as well
        }
        errno = saved;
    }
}

long gtk_window_id(void) {
#ifdef GDK_WINDOWING_X11
    if (gtk.window) {
        GdkWindow *w = gtk_widget_get_window(gtk.window);
        if (w && GDK_IS_X11_WINDOW(w))
            return long(gdk_x11_window_get_xid(w));
    }
#endif
    return 0;
}

} // namespace

extern "C" const Winsys winsys_gtk = {
    "gtk",        gtk_probe,  gtk_open,       gtk_present,     gtk_next_message, gtk_popup_menu,
    gtk_sleep_ms, gtk_now_us, gtk_pause_us,   gtk_message_box, gtk_note_update,  gtk_window_id,
    gtk_wall_us,  gtk_wake,   gtk_wait_ready, gtk_has_message, gtk_set_size,
};
