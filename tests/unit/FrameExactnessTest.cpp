// A frame that erases only what the previous one painted must leave exactly
// the picture that clearing to black and painting every star leaves. Each
// frame here is drawn both ways, side by side, and compared bit for bit.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unit/Picture.h"
#include "tests/unit/TestDir.h"
#include "engine/StarField.h"
#include "engine/TCosmara.h"
#include "framework/system/Random.h"

namespace {
// Pixel memory with a margin after every row and after the last one, filled
// with a value no drawing writes: a pixel written outside the surface shows.
constexpr uint32_t Margin = 0xDEADBEEF;

struct Memory {
    Memory(int w, int h, uint32_t alpha = 0, TChannelOrder order = TChannelOrder::BlueFirst)
    {
        Reset(w, h, alpha, order);
    }
    void Reset(int w, int h, uint32_t alpha = 0, TChannelOrder order = TChannelOrder::BlueFirst)
    {
        const int stride = w + 3;
        Pixels.assign(size_t(stride) * size_t(h) + 5, Margin);
        // The surface starts as whatever the memory held: not black.
        for (int y = 0; y < h; ++y) std::fill_n(&Pixels[size_t(y) * size_t(stride)], w, 0x00ABCDEFu);
        Surface = TPixelView{h > 0 && w > 0 ? Pixels.data() : nullptr, w, h, stride, alpha, order};
    }
    uint32_t At(int x, int y) const { return Surface.Row(y)[x]; }
    bool MarginIntact() const
    {
        const size_t stride = size_t(Surface.Stride);
        const size_t width = size_t(std::max(Surface.Width, 0));
        const size_t rows = Surface.Pixels ? size_t(Surface.Height) : 0;
        for (size_t i = 0; i < Pixels.size(); ++i) {
            if (i < rows * stride && i % stride < width) {
                i += width - 1 - i % stride; // the rest of the row is the surface's
                continue;
            }
            if (Pixels[i] != Margin) return false;
        }
        return true;
    }
    std::vector<uint32_t> Pixels;
    TPixelView Surface;
};

// The picture the stars as they were before a frame must leave: black, and
// every star painted in order. Returns how many of them were discs.
int DrawReference(Memory& reference, const std::vector<TStar>& stars, const TStarField& field)
{
    FillRect(reference.Surface, reference.Surface.Bounds(), 0);
    const TStarSpace picture(field.Width(), field.Height(), reference.Surface);
    int discs = 0;
    for (const TStar& star : stars) discs += star.Paint(picture).Width() > 1;
    return discs;
}

// The first pixel of the picture without every bit of `alpha`, or an empty
// text: checked on the picture itself, not against a reference painted the
// same way.
std::string FirstNotOpaque(const Memory& memory, uint32_t alpha)
{
    for (int y = 0; y < memory.Surface.Height; ++y)
        for (int x = 0; x < memory.Surface.Width; ++x)
            if ((memory.At(x, y) & alpha) != alpha)
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(memory.At(x, y));
    return std::string();
}

// The first pixel where the two pictures differ, or an empty text.
std::string FirstDifference(const Memory& got, const Memory& want)
{
    const size_t rowBytes = size_t(std::max(want.Surface.Width, 0)) * sizeof(uint32_t);
    for (int y = 0; y < want.Surface.Height; ++y) {
        if (std::memcmp(got.Surface.Row(y), want.Surface.Row(y), rowBytes) == 0) continue;
        for (int x = 0; x < want.Surface.Width; ++x)
            if (got.At(x, y) != want.At(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got.At(x, y)) +
                       " instead of " + std::to_string(want.At(x, y));
    }
    return std::string();
}

// Every pixel that changed lies in a reported rectangle; the rectangles lie
// inside the surface and do not overlap.
std::string AreaProblem(const std::vector<uint32_t>& before, const Memory& after, const TChangedArea& area)
{
    const TPixelView& s = after.Surface;
    std::vector<uint8_t> covered(size_t(s.Width) * size_t(std::max(s.Height, 0)), 0);
    for (const TRect& r : area.Rects()) {
        if (r.Empty() || r.Left < 0 || r.Top < 0 || r.Right > s.Width || r.Bottom > s.Height)
            return "rectangle outside the surface";
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) {
                uint8_t& c = covered[size_t(y) * size_t(s.Width) + size_t(x)];
                if (c) return "overlapping rectangles at " + std::to_string(x) + "," + std::to_string(y);
                c = 1;
            }
    }
    for (int y = 0; y < s.Height; ++y) {
        const uint32_t* was = &before[size_t(y) * size_t(s.Stride)];
        const uint32_t* is = s.Row(y);
        const uint8_t* reported = &covered[size_t(y) * size_t(s.Width)];
        for (int x = 0; x < s.Width; ++x)
            if (was[x] != is[x] && !reported[x])
                return "changed pixel " + std::to_string(x) + "," + std::to_string(y) + " not reported";
    }
    return std::string();
}

// A run: a picture size, the modes, a star count, frames, and what happens
// in the middle of it.
struct Run {
    const char* name;
    int w, h;
    int stars;
    int frames;
    // Sparse enough that erasing is cheaper than clearing: the field must
    // then erase in most frames. On a tiny or crowded picture it clears.
    bool erases;
    std::function<void(TStarField&, Memory&)> middle; // after half the frames
    // Steps the stars take, painted but never compared, before the first
    // frame: far out, where they are discs, without a frame's cost.
    int ahead = 0;
    // Discs must be drawn, then erased by a frame that does not clear.
    bool discs = false;
};

// Returns how many frames erased rather than cleared the whole picture; adds
// to `erasedDiscs` the discs such frames erased.
int Check(const Run& run, bool colored, bool rotating, uint32_t alpha, TChannelOrder order = TChannelOrder::BlueFirst,
          int* erasedDiscs = nullptr)
{
    SeedPositionRandom(uint64_t(run.w) * 7919 + uint64_t(run.h));
    TSettings settings;
    settings.Colored = colored;
    settings.Rotating = rotating;
    settings.StarCount = run.stars;
    TStarField field(settings, run.w, run.h);
    Memory memory(run.w, run.h, alpha, order);
    Memory reference(run.w, run.h, alpha, order);
    std::vector<TStar> stars;
    std::vector<uint32_t> before;
    int erased = 0;
    int discsShown = 0; // on the picture before the frame
    for (int step = 0; step < run.ahead; ++step) field.DrawStars(memory.Surface);
    for (int frame = 0; frame < run.frames; ++frame) {
        if (frame == run.frames / 2 && run.middle) {
            run.middle(field, memory);
            reference.Reset(memory.Surface.Width, memory.Surface.Height, alpha, order);
        }
        stars = field.GetStars();
        before = memory.Pixels;
        const TChangedArea& area = field.DrawFrame(memory.Surface);
        const int discs = DrawReference(reference, stars, field);
        if (!area.Whole() && erasedDiscs) *erasedDiscs += discsShown;
        discsShown = discs;
        const std::string where = std::string(run.name) + (colored ? " colour" : " white") +
                                  (rotating ? " rotating" : " straight") + " frame " + std::to_string(frame);
        erased += !area.Whole();
        EXPECT_EQ(FirstDifference(memory, reference), "") << where;
        EXPECT_EQ(AreaProblem(before, memory, area), "") << where;
        EXPECT_TRUE(memory.MarginIntact()) << where;
        if (alpha) {
            EXPECT_EQ(FirstNotOpaque(memory, alpha), "") << where;
        }
        if (::testing::Test::HasFailure()) break;
    }
    return erased;
}

const Run Runs[] = {
    {"1x1", 1, 1, 50, 40, false, nullptr},
    {"3x2", 3, 2, 50, 40, false, nullptr},
    {"flat 400x3", 400, 3, 300, 80, false, nullptr},
    {"tall 5x300", 5, 300, 300, 80, false, nullptr},
    {"320x200 crowded", 320, 200, 2000, 160, false, nullptr},
    {"320x200", 320, 200, 400, 160, true, nullptr},
    {"320x200 sparse", 320, 200, 20, 160, true, nullptr},
    {"640x480 resized to 333x777", 640, 480, 3000, 120, true,
     [](TStarField& field, Memory& memory) {
         memory.Reset(333, 777);
         field.Resize(333, 777);
     }},
    {"640x480 count 3000 to 40", 640, 480, 3000, 120, true, [](TStarField& field, Memory&) { field.SetStarCount(40); }},
    {"640x480 modes flipped", 640, 480, 1500, 120, true,
     [](TStarField& field, Memory&) {
         field.SetColored(!field.IsColored());
         field.SetRotating(!field.IsRotating());
     }},
    {"640x480 drawn over", 640, 480, 1500, 120, true,
     [](TStarField& field, Memory& memory) {
         FillRect(memory.Surface, Rect(100, 100, 400, 300), 0x00FFFFFF);
         field.Invalidate();
     }},
    {"640x480 stars stepped unerased", 640, 480, 1500, 120, true,
     [](TStarField& field, Memory& memory) { field.DrawStars(memory.Surface); }},
    {"1920x1080", 1920, 1080, 5000, 100, true, nullptr},
    // A disc appears some 1,600 pixels from a star's birth point at this
    // size: the stars fly there first, unseen.
    {"3840x2160", 3840, 2160, 5000, 8, true, nullptr, 170, true},
};
} // namespace

class FrameExactness : public ::testing::TestWithParam<Run> {};

TEST_P(FrameExactness, EveryFrameIsAClearAndAFullRedraw)
{
    int erased = 0, erasedDiscs = 0;
    for (bool colored : {true, false})
        for (bool rotating : {true, false}) {
            erased += Check(GetParam(), colored, rotating, 0, TChannelOrder::BlueFirst, &erasedDiscs);
            if (HasFailure()) return;
        }
    if (GetParam().discs) {
        EXPECT_GT(erasedDiscs, 100) << "discs drawn, then erased by a frame that did not clear";
    }
    // Otherwise the comparison would only have shown that clearing works.
    if (GetParam().erases) {
        EXPECT_GT(erased, 2 * GetParam().frames) << "frames that erased only what was painted";
    }
}

// A visual with an opacity byte: every pixel the field writes, black ones
// and discs included, carries it; every pixel of the picture is checked.
TEST(FrameExactnessOpaque, EveryPixelWrittenIsOpaque)
{
    int erasedDiscs = 0;
    EXPECT_GT(Check({"opaque 320x200", 320, 200, 400, 120, true, nullptr}, true, true, 0xFF000000,
                    TChannelOrder::BlueFirst, &erasedDiscs),
              0);
    EXPECT_GT(erasedDiscs, 0);
}

// Every star's disc against the circle itself, worked out here in integers
// and nothing else: the pixels whose centres lie inside it (none lies on
// it), in the star's colour, and nothing else changed. Sizes from the
// smallest disc past the largest the drawing code keeps rows for, whole and
// cut by each edge.
TEST(StarDisc, EveryDiscHoldsThePixelsWhoseCentresLieInsideItsCircle)
{
    const int w = 200, h = 150;
    const uint32_t background = 0x00123456;
    const int64_t diagonal2 = int64_t(w) * w + int64_t(h) * h;
    for (int radius : {2, 3, 4, 5, 7, 8, 12, 16, 31, 32, 33, 47, 64}) {
        // How far from its birth point a star paints a disc of this radius.
        int distance = 0;
        while (15 * int64_t(distance) * distance / diagonal2 < radius) ++distance;
        for (const auto& at : {std::pair<int, int>{100, 75}, {3, 70}, {198, 2}, {60, 149}, {0, 0}}) {
            SCOPED_TRACE("radius " + std::to_string(radius) + " at " + std::to_string(at.first) + "," +
                         std::to_string(at.second));
            Memory memory(w, h, 0xFF000000);
            FillRect(memory.Surface, memory.Surface.Bounds(), background);
            const TStarSpace picture(w, h, memory.Surface);
            TStar star(picture);
            star.SetColored(true);
            star.Place(at.first, at.second, at.first - distance, at.second, 0.0, TColor(0x00336699));
            const TRect painted = star.Paint(picture);
            const uint32_t paint = PixelFromColor(TColor(0x00336699)) | 0xFF000000;
            int inside = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int64_t dx = 2 * int64_t(x) + 1 - 2 * int64_t(at.first);
                    const int64_t dy = 2 * int64_t(y) + 1 - 2 * int64_t(at.second);
                    const bool in = dx * dx + dy * dy < 4 * int64_t(radius) * radius;
                    inside += in;
                    ASSERT_EQ(memory.At(x, y), in ? paint : (background | 0xFF000000)) << "pixel " << x << "," << y;
                    if (in) {
                        ASSERT_FALSE(Intersect(painted, Rect(x, y, x + 1, y + 1)).Empty());
                    }
                }
            EXPECT_GT(inside, 0);
            EXPECT_TRUE(memory.MarginIntact());
        }
    }
}

// A browser's canvas: red first and opaque, as the web page's memory is.
TEST(FrameExactnessCanvas, RedFirstOpaqueFramesAreExactToo)
{
    for (bool colored : {true, false})
        EXPECT_GT(Check({"canvas 320x200", 320, 200, 400, 120, true, nullptr}, colored, true, 0xFF000000,
                        TChannelOrder::RedFirst),
                  0);
}

INSTANTIATE_TEST_SUITE_P(Runs, FrameExactness, ::testing::ValuesIn(Runs), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

// The window's star field: text or a fill drawn over its picture through the
// canvas (the dialog's About text) is gone at the next frame, exactly as if
// the frame had cleared everything.
class WindowFrameExactness : public TestDir {};

TEST_F(WindowFrameExactness, DrawingOverThePictureIsClearedByTheNextFrame)
{
    Picture pic(320, 200);
    TCosmara sky(&pic.Image);
    sky.SetStarCount(800);
    sky.Resize();
    for (int frame = 0; frame < 120; ++frame) {
        if (frame % 7 == 3) {
            pic.Bitmap().Canvas()->Brush.Color = 0x00FF00;
            pic.Bitmap().Canvas()->FillRect(Rect(10, 10, 200, 150));
        }
        const std::vector<TStar> stars = sky.GetStars();
        sky.DrawFrame();
        Picture reference(320, 200);
        const TStarSpace picture = reference.View();
        for (const TStar& star : stars) (void)star.Paint(picture);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                ASSERT_EQ(pic.At(x, y), reference.At(x, y)) << "frame " << frame << " at " << x << "," << y;
    }
}

// The window hears of a frame once, with the rectangles that changed.
TEST_F(WindowFrameExactness, TheImageIsToldOnceAFrame)
{
    Picture pic(320, 200);
    TCosmara sky(&pic.Image);
    sky.SetStarCount(500);
    sky.Resize();
    int calls = 0;
    int64_t area = 0;
    pic.Image.OnPictureChange = [&](const std::vector<TRect>& rects) {
        ++calls;
        area = 0;
        for (const TRect& r : rects) area += int64_t(r.Width()) * r.Height();
    };
    sky.DrawFrame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(area, 320 * 200) << "the first frame clears the whole picture";
    for (int frame = 0; frame < 10; ++frame) sky.DrawFrame();
    EXPECT_EQ(calls, 11);
    EXPECT_LT(area, 320 * 200) << "a later frame changes only where stars were and are";
}

// A front end that shows one buffer while it draws on another (Wayland's
// shared-memory buffers): each buffer holds the frame last drawn on it, not
// the last frame. Every frame must still be a clear and a full redraw on the
// buffer it is drawn on, the area reported must hold every pixel where it
// differs from the buffer shown before (what the compositor is told), and
// the field must erase rather than clear once it knows each buffer, whatever
// order the compositor hands them back in.
namespace {
struct BufferTurns {
    const char* name;
    int buffers;
    int remembered;
    // Which buffer each frame draws on, repeated.
    std::vector<int> order;
    bool invalidateMiddle;
    bool erases;
};

const BufferTurns Turns[] = {
    {"two in turn", 2, 2, {0, 1}, false, true},
    {"two, one held for a while", 2, 2, {0, 1, 1, 1, 0, 0, 1}, false, true},
    {"three in turn", 3, 3, {0, 1, 2}, false, true},
    {"two in turn, drawn over in the middle", 2, 2, {0, 1}, true, true},
    // More buffers than remembered: a buffer the field forgot is cleared
    // whole, never erased from another buffer's record.
    {"three, two remembered", 3, 2, {0, 1, 2}, false, false},
    {"two, one remembered", 2, 1, {0, 1}, false, false},
};
} // namespace

TEST(FrameExactnessBuffers, EachBufferIsExactWhateverItHeldBefore)
{
    for (const BufferTurns& turns : Turns) {
        SeedPositionRandom(4242);
        TSettings settings;
        settings.StarCount = 300;
        TStarField field(settings, 320, 200);
        field.RememberSurfaces(turns.remembered);
        std::vector<Memory> buffers;
        for (int i = 0; i < turns.buffers; ++i) buffers.emplace_back(320, 200);
        Memory reference(320, 200);
        // The picture on screen: the buffer drawn last, as that frame left it.
        std::vector<uint32_t> shown = buffers[0].Pixels;
        const int frames = 120;
        int erased = 0;
        for (int frame = 0; frame < frames; ++frame) {
            Memory& buffer = buffers[size_t(turns.order[size_t(frame) % turns.order.size()])];
            if (turns.invalidateMiddle && frame == frames / 2) {
                FillRect(buffer.Surface, Rect(50, 50, 200, 150), 0x00FFFFFF);
                field.Invalidate();
            }
            const std::vector<TStar> stars = field.GetStars();
            const TChangedArea& area = field.DrawFrame(buffer.Surface);
            DrawReference(reference, stars, field);
            const std::string where = std::string(turns.name) + " frame " + std::to_string(frame);
            erased += !area.Whole();
            ASSERT_EQ(FirstDifference(buffer, reference), "") << where;
            ASSERT_EQ(AreaProblem(shown, buffer, area), "") << where;
            ASSERT_TRUE(buffer.MarginIntact()) << where;
            shown = buffer.Pixels;
        }
        if (turns.erases) {
            EXPECT_GT(erased, frames * 3 / 4) << turns.name << ": frames that erased only what the buffer held";
        } else {
            EXPECT_EQ(erased, 0) << turns.name;
        }
    }
}

// A front end that frees its picture on a resize and makes a new one may be
// handed the old address back, holding whatever the allocator left there.
// Going from A to B and back to A before the next frame must not let the
// field take that memory for the picture it painted.
TEST(FrameExactnessResize, TheFrameAfterAResizeIsWholeWhateverTheAddress)
{
    struct Turn {
        const char* name;
        int remembered;
    };
    for (const Turn turn : {Turn{"one surface", 1}, Turn{"two in turn", 2}}) {
        SeedPositionRandom(77);
        TSettings settings;
        settings.StarCount = 400;
        TStarField field(settings, 320, 200);
        field.RememberSurfaces(turn.remembered);
        Memory memory(320, 200);
        Memory reference(320, 200);
        for (int frame = 0; frame < 5; ++frame) field.DrawFrame(memory.Surface);

        field.Resize(200, 100);
        field.Resize(320, 200);
        // The same address and layout as before, but not what was painted.
        memory.Reset(320, 200);
        const std::vector<TStar> stars = field.GetStars();
        const TChangedArea& area = field.DrawFrame(memory.Surface);
        DrawReference(reference, stars, field);
        EXPECT_TRUE(area.Whole()) << turn.name;
        EXPECT_EQ(FirstDifference(memory, reference), "") << turn.name;
        EXPECT_TRUE(memory.MarginIntact()) << turn.name;
    }
}
