// The cost of one frame of the star field, next to the cost of only clearing
// the same bitmap, measured in the same run. The ratio is what matters: the
// clear is the floor no frame can go below.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/TCosmara.h"
#include "graphics/Image.h"

namespace {
// Enough frames for stars born at the start to have spread out, grown into
// discs and left: the mix of pixels and discs no longer changes.
constexpr int kWarmUpFrames = 400;

struct Field {
    Field(int w, int h, int stars)
    {
        Image.SetBounds(0, 0, w, h);
        // The settings file is not what is measured: start from a directory
        // that has none.
        Sky = std::make_unique<TCosmara>(&Image);
        Sky->Resize();
        Sky->SetColored(true);
        Sky->SetRotating(true);
        Sky->SetStarCount(stars);
        for (int i = 0; i < kWarmUpFrames; ++i) Sky->DrawFrame();
    }
    TImage Image;
    std::unique_ptr<TCosmara> Sky;
};

void BM_Clear(benchmark::State& state)
{
    TImage image;
    image.SetBounds(0, 0, int(state.range(0)), int(state.range(1)));
    TCanvas* canvas = image.Canvas();
    for (auto _ : state) {
        canvas->Brush.Color = clBlack;
        canvas->FillRect(image.ClientRect());
        benchmark::ClobberMemory();
    }
}

void BM_DrawFrame(benchmark::State& state)
{
    Field field(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    for (auto _ : state) {
        field.Sky->DrawFrame();
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_Clear)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawFrame)
    ->Args({1920, 1080, 5000})
    ->Args({1920, 1080, 10000})
    ->Args({3840, 2160, 5000})
    ->Args({3840, 2160, 10000})
    ->Unit(benchmark::kMicrosecond);

// Prints each frame's time as a multiple of the clear of the same size.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, the median stands for the benchmark: the
        // machine is shared, and the median ignores the runs it disturbed.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                Times[run.run_name.str()] = run.GetAdjustedCPUTime();
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                Times[run.run_name.str()] = run.GetAdjustedCPUTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nframe cost as a multiple of clearing the same bitmap:\n");
        for (const auto& [name, time] : Times) {
            if (name.rfind("BM_DrawFrame/", 0) != 0) continue;
            const std::string size = name.substr(13, name.rfind('/') - 13); // "1920/1080"
            const auto clear = Times.find("BM_Clear/" + size);
            if (clear == Times.end() || clear->second <= 0) continue;
            std::printf("  %-28s %8.1f us  clear %8.1f us  ratio %.2f\n", name.c_str() + 13, time, clear->second,
                        time / clear->second);
        }
    }

private:
    std::map<std::string, double> Times;
};
} // namespace

int main(int argc, char** argv)
{
    const auto dir = std::filesystem::temp_directory_path() / "cosmara-bench";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::filesystem::remove(dir / "Cosmara.ini");
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
