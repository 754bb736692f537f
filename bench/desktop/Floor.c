/* The settings window's yardstick: the least a GTK 4 window can do to show a
 * new picture of the preview's size at the preview's rate, a GtkPicture given
 * a new GdkMemoryTexture each frame, its pixels changed by one cheap fill. */
#include <gtk/gtk.h>
#include <stdint.h>

enum { Width = 320, Height = 200, PeriodMs = 40 };

static uint32_t Pixels[2][Width * Height];
static int Next;
static uint32_t Shade;

static gboolean show_frame(gpointer picture)
{
    uint32_t* pixels = Pixels[Next];
    Next = 1 - Next;
    Shade = (Shade + 1) & 0xFF;
    for (int i = 0; i < Width * Height; ++i) pixels[i] = 0xFF000000u | Shade;
    GBytes* bytes = g_bytes_new_static(pixels, sizeof Pixels[0]);
    GdkTexture* texture =
        gdk_memory_texture_new(Width, Height, GDK_MEMORY_B8G8R8A8_PREMULTIPLIED, bytes, Width * sizeof(uint32_t));
    g_bytes_unref(bytes);
    gtk_picture_set_paintable(GTK_PICTURE(picture), GDK_PAINTABLE(texture));
    g_object_unref(texture);
    return G_SOURCE_CONTINUE;
}

static void activate(GtkApplication* application, gpointer unused)
{
    (void)unused;
    GtkWidget* window = gtk_application_window_new(application);
    gtk_window_set_default_size(GTK_WINDOW(window), 480, 720);
    GtkWidget* picture = gtk_picture_new();
    gtk_picture_set_can_shrink(GTK_PICTURE(picture), FALSE);
    gtk_widget_set_valign(picture, GTK_ALIGN_START);
    gtk_window_set_child(GTK_WINDOW(window), picture);
    show_frame(picture);
    g_timeout_add(PeriodMs, show_frame, picture);
    gtk_window_present(GTK_WINDOW(window));
}

int main(int argc, char** argv)
{
    GtkApplication* application = gtk_application_new("com.example.CosmaraFloor", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(application, "activate", G_CALLBACK(activate), NULL);
    int status = g_application_run(G_APPLICATION(application), argc, argv);
    g_object_unref(application);
    return status;
}
