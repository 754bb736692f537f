#pragma once
// The live preview: the engine's star field drawn on plain memory at the rule
// book's frame period and shown in a GtkPicture.
#include <cstdint>
#include <memory>
#include <vector>

#include <gtk/gtk.h>

#include "engine/StarField.h"

struct TFramePaintable;

class TPreview {
public:
    // The picture's size in pixels: the Windows dialog's preview is of this shape.
    static constexpr int Width = 320;
    static constexpr int Height = 200;

    explicit TPreview(const TSettings& settings);
    ~TPreview();
    TPreview(const TPreview&) = delete;
    TPreview& operator=(const TPreview&) = delete;

    GtkWidget* Widget() const { return FPicture; }
    TStarField& Field() { return *FField; }
    // Frames shown so far; the first one is drawn before the window maps.
    uint64_t Frames() const { return FFrames; }

private:
    static gboolean OnTick(gpointer self);
    void ShowFrame();

    std::unique_ptr<TStarField> FField;
    // Two buffers in turn: the one the renderer may still read is never the
    // one being drawn on.
    std::vector<uint32_t> FBuffers[2];
    int FNext = 0;
    TFramePaintable* FPaintable = nullptr;
    GtkWidget* FPicture = nullptr;
    guint FTimer = 0;
    uint64_t FFrames = 0;
};
