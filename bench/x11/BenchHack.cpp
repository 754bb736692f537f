// The hack as scripts/bench-linux.sh measures it against itself, chosen by
// COSMARA_BENCH_SEND:
//   whole        every frame sent whole, as after an expose: the yardstick of
//                sending only what changed;
//   WxH+G        the changed area cut on tiles of W x H pixels, runs at most G
//                tiles apart sent as one (the grid the program has by default
//                when unset).
// Never installed.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "x11/Driver.h"
#include "x11/Options.h"
#include "x11/ProgramName.h"
#include "x11/StarHack.h"

namespace {
class TWholeFrames : public TX11Hack {
public:
    explicit TWholeFrames(std::unique_ptr<TX11Hack> hack) : FHack(std::move(hack)) { FExposed.type = Expose; }

    int64_t DrawFrame() override
    {
        FHack->Event(FExposed);
        return FHack->DrawFrame();
    }
    void Reshape(int width, int height) override { FHack->Reshape(width, height); }
    bool Event(const XEvent& event) override { return FHack->Event(event); }

private:
    std::unique_ptr<TX11Hack> FHack;
    XEvent FExposed{};
};
} // namespace

int main(int argc, char** argv)
{
    const char* send = std::getenv("COSMARA_BENCH_SEND");
    const bool whole = send && std::strcmp(send, "whole") == 0;
    TSendGrid grid = SharedImageGrid;
    if (send && !whole && std::sscanf(send, "%dx%d+%d", &grid.TileWidth, &grid.TileHeight, &grid.JoinGap) != 3) {
        std::fprintf(stderr, "COSMARA_BENCH_SEND: \"whole\" or WxH+G, not \"%s\"\n", send);
        return 1;
    }
    TX11Options options;
    if (const int code = ReadCommandLine(ProgramName, ParseX11Options, X11UsageText(), argc, argv, options); code >= 0)
        return code;
    return X11Main(options,
                   [whole, grid](Display* display, Window window, const XWindowAttributes& attributes,
                                 const TX11Options& chosen) -> std::unique_ptr<TX11Hack> {
                       auto hack = MakeStarHackOnGrid(display, window, attributes, chosen, grid);
                       if (whole) return std::make_unique<TWholeFrames>(std::move(hack));
                       return hack;
                   });
}
