// winsys_gtk_shm.h: the GTK window's quick way to show its image: the image
// lies in memory shared with the X server, and a rectangle of it is shown
// with one request and no answer waited for. A frame of a refresh then
// costs neither a copy nor a round trip (and so no wake-up) of its own;
// where the display cannot share memory the window paints through GTK.
#ifndef WINSYS_GTK_SHM_H
#define WINSYS_GTK_SHM_H

#include <gtk/gtk.h>

#include <cstddef>
#include <cstdint>

#define shm_image_create hw_shm_image_create
#define shm_bind         hw_shm_bind
#define shm_resize       hw_shm_resize
#define shm_present      hw_shm_present
#define shm_unbind       hw_shm_unbind

// Memory of the given size for the window image, in a shared segment that
// is already marked for removal (it goes when the program ends, whatever
// way it ends); null when there is none (the caller allocates as usual).
// The memory is zeroed and lives as long as the program.
uint32_t *shm_image_create(size_t bytes);

// Lets shm_present show the image, w x h pixels, in the realized drawing
// area; 0 (and the GTK way stays) when the image is not shared, the display
// is not a local X11 display, or its pixels are not the image's 32 bits.
int shm_bind(GtkWidget *area, uint32_t *image, int w, int h);

// The image's rows became w long (the turned view): shows it as w x h.
void shm_resize(int w, int h);

// Shows the image's rectangle in the window now; 0 when not bound.
int shm_present(int x, int y, int w, int h);

// Forgets the window (it is being destroyed); the image stays.
void shm_unbind(void);

#endif
