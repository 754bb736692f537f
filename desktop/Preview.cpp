/*
 * Runs a star field on two plain memory buffers and shows it in a GtkPicture through a small
 * paintable of its own. A timer calls ShowFrame, which draws on the buffer whose turn it is, wraps
 * it in a texture, puts that in the paintable and asks for a redraw; GTK then calls back
 * FrameSnapshot, which paints the texture. The textures only point into the buffers, so these must
 * never be resized while a texture may be read.
 */
#include "desktop/Preview.h"

#include "engine/SaverRules.h"

// The preview's picture for GTK: the last frame's texture at a fixed size.
// Handing a GtkPicture a new paintable each frame makes it lay out the whole
// window again; a paintable whose contents change only asks for a redraw.
struct TFramePaintable {
    // Must stay the first member: GObject and the casts here treat a pointer to the instance as
    // one to its parent.
    GObject Parent;
    GdkTexture* Frame;
};
struct TFramePaintableClass {
    GObjectClass Parent;
};

namespace {
void FrameSnapshot(GdkPaintable* paintable, GdkSnapshot* snapshot, double width, double height)
{
    auto* self = reinterpret_cast<TFramePaintable*>(paintable);
    // Frame is null from frame_paintable_init until the first ShowFrame; nothing is painted then.
    if (self->Frame) gdk_paintable_snapshot(GDK_PAINTABLE(self->Frame), snapshot, width, height);
}
int FrameWidth(GdkPaintable*) { return TPreview::Width; }
int FrameHeight(GdkPaintable*) { return TPreview::Height; }
// Promises GTK a fixed size only. The contents flag is left out because each frame changes them.
GdkPaintableFlags FrameFlags(GdkPaintable*) { return GDK_PAINTABLE_STATIC_SIZE; }

void FramePaintableInit(GdkPaintableInterface* iface)
{
    iface->snapshot = FrameSnapshot;
    iface->get_intrinsic_width = FrameWidth;
    iface->get_intrinsic_height = FrameHeight;
    iface->get_flags = FrameFlags;
}
} // namespace

G_DEFINE_TYPE_WITH_CODE(TFramePaintable, frame_paintable, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GDK_TYPE_PAINTABLE, FramePaintableInit))

static void frame_paintable_finalize(GObject* object)
{
    g_clear_object(&reinterpret_cast<TFramePaintable*>(object)->Frame);
    G_OBJECT_CLASS(frame_paintable_parent_class)->finalize(object);
}
static void frame_paintable_class_init(TFramePaintableClass* klass)
{
    G_OBJECT_CLASS(klass)->finalize = frame_paintable_finalize;
}
static void frame_paintable_init(TFramePaintable* self) { self->Frame = nullptr; }

TPreview::TPreview(const TSettings& settings) : FField(std::make_unique<TStarField>(settings, Width, Height))
{
    for (auto& buffer : FBuffers) buffer.assign(size_t(Width) * Height, 0xFF000000u);
    // As many surfaces as ShowFrame alternates between.
    FField->RememberSurfaces(2);
    FPaintable = static_cast<TFramePaintable*>(g_object_new(frame_paintable_get_type(), nullptr));
    FPicture = gtk_picture_new_for_paintable(GDK_PAINTABLE(FPaintable));
    // Takes a reference of our own, so the picture outlives its removal from the window until the
    // destructor lets go.
    g_object_ref_sink(FPicture);
    gtk_picture_set_can_shrink(GTK_PICTURE(FPicture), TRUE);
    gtk_picture_set_content_fit(GTK_PICTURE(FPicture), GTK_CONTENT_FIT_CONTAIN);
    gtk_widget_set_size_request(FPicture, -1, Height);
    ShowFrame();
    FTimer = g_timeout_add(FramePeriodMilliseconds, OnTick, this);
}

TPreview::~TPreview()
{
    // The timer holds a bare pointer to this object, so it has to go with it.
    if (FTimer) g_source_remove(FTimer);
    g_object_unref(FPicture);
    g_object_unref(FPaintable);
}

gboolean TPreview::OnTick(gpointer self)
{
    static_cast<TPreview*>(self)->ShowFrame();
    return G_SOURCE_CONTINUE;
}

void TPreview::ShowFrame()
{
    std::vector<uint32_t>& buffer = FBuffers[FNext];
    // Gives 0, 1, 0, 1 and so on.
    FNext = 1 - FNext;
    const TPixelView surface{buffer.data(), Width, Height, Width, 0xFF000000u, TChannelOrder::BlueFirst};
    FField->DrawFrame(surface);
    // GTK 4.8 takes new pixels only as a new texture: two small objects
    // around the same memory, no copy of the pixels.
    GBytes* bytes = g_bytes_new_static(buffer.data(), buffer.size() * sizeof(uint32_t));
    GdkTexture* texture = gdk_memory_texture_new(Width, Height, GDK_MEMORY_B8G8R8A8_PREMULTIPLIED, bytes,
                                                 size_t(Width) * sizeof(uint32_t));
    g_bytes_unref(bytes);
    if (FPaintable->Frame) g_object_unref(FPaintable->Frame);
    FPaintable->Frame = texture;
    gdk_paintable_invalidate_contents(GDK_PAINTABLE(FPaintable));
    ++FFrames;
}
