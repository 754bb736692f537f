// The yardstick of scripts/bench-linux.sh: the hack told before every frame
// that its window lost what it showed, as an expose tells it, so that every
// frame goes out whole; what sending only the changes saves is measured
// against it. Never installed.
#include "linux/Driver.h"
#include "linux/StarHack.h"

namespace {
class TWholeFrames : public THack {
public:
    explicit TWholeFrames(std::unique_ptr<THack> hack) : Hack(std::move(hack)) { Exposed.type = Expose; }

    int64_t DrawFrame() override
    {
        Hack->Event(Exposed);
        return Hack->DrawFrame();
    }
    void Reshape(int width, int height) override { Hack->Reshape(width, height); }
    bool Event(const XEvent& event) override { return Hack->Event(event); }

private:
    std::unique_ptr<THack> Hack;
    XEvent Exposed{};
};
} // namespace

int main(int argc, char** argv)
{
    return HackMain(argc, argv, [](Display* display, Window window, const XWindowAttributes& attributes,
                                   const TOptions& options) -> std::unique_ptr<THack> {
        return std::make_unique<TWholeFrames>(MakeStarHack(display, window, attributes, options));
    });
}
