#include "desktop/Preview.h"

#include "engine/SaverRules.h"

TPreview::TPreview(const TSettings& settings) : FField(std::make_unique<TStarField>(settings, Width, Height))
{
    for (auto& buffer : FBuffers) buffer.assign(size_t(Width) * Height, 0xFF000000u);
    FField->RememberSurfaces(2);
    FPicture = gtk_picture_new();
    g_object_ref_sink(FPicture);
    gtk_picture_set_can_shrink(GTK_PICTURE(FPicture), TRUE);
    gtk_picture_set_keep_aspect_ratio(GTK_PICTURE(FPicture), TRUE);
    gtk_widget_set_size_request(FPicture, -1, Height);
    ShowFrame();
    FTimer = g_timeout_add(FramePeriodMilliseconds, OnTick, this);
}

TPreview::~TPreview()
{
    if (FTimer) g_source_remove(FTimer);
    g_object_unref(FPicture);
}

gboolean TPreview::OnTick(gpointer self)
{
    static_cast<TPreview*>(self)->ShowFrame();
    return G_SOURCE_CONTINUE;
}

void TPreview::ShowFrame()
{
    std::vector<uint32_t>& buffer = FBuffers[FNext];
    FNext = 1 - FNext;
    const TPixelView surface{buffer.data(), Width, Height, Width, 0xFF000000u, TChannelOrder::BlueFirst};
    FField->DrawFrame(surface);
    // GTK 4.8 takes new pixels only as a new texture: a small object around
    // the same memory, no copy of the pixels.
    GBytes* bytes = g_bytes_new_static(buffer.data(), buffer.size() * sizeof(uint32_t));
    GdkTexture* texture = gdk_memory_texture_new(Width, Height, GDK_MEMORY_B8G8R8A8_PREMULTIPLIED, bytes,
                                                 size_t(Width) * sizeof(uint32_t));
    g_bytes_unref(bytes);
    gtk_picture_set_paintable(GTK_PICTURE(FPicture), GDK_PAINTABLE(texture));
    g_object_unref(texture);
    ++FFrames;
}
