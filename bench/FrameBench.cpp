// The cost of one frame of the star field, next to the cost of only clearing
// the same bitmap, measured in the same run. The ratio is what matters: the
// clear is the floor no frame can go below.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/TCosmara.h"
#include "framework/graphics/Image.h"

namespace {
// Enough frames for stars born at the start to have spread out, grown into
// discs and left: the mix of pixels and discs no longer changes.
constexpr int WarmUpFrames = 400;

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
        for (int i = 0; i < WarmUpFrames; ++i) Sky->DrawFrame();
    }
    TImage Image;
    std::unique_ptr<TCosmara> Sky;
};

// The bare clear of range(2) pictures of one size, one after the other.
void BM_Clear(benchmark::State& state)
{
    std::vector<std::unique_ptr<TImage>> images;
    for (int64_t i = 0; i < state.range(2); ++i) {
        images.push_back(std::make_unique<TImage>());
        images.back()->SetBounds(0, 0, int(state.range(0)), int(state.range(1)));
        images.back()->Canvas();
    }
    for (auto _ : state) {
        for (auto& image : images) {
            TCanvas* canvas = image->Canvas();
            canvas->Brush.Color = clBlack;
            canvas->FillRect(image->ClientRect());
        }
        benchmark::ClobberMemory();
    }
}

// A frame of range(3) fields of range(2) stars each, one after the other: one
// window, or the windows of several monitors.
void BM_DrawFrame(benchmark::State& state)
{
    std::vector<std::unique_ptr<Field>> fields;
    for (int64_t i = 0; i < state.range(3); ++i)
        fields.push_back(std::make_unique<Field>(int(state.range(0)), int(state.range(1)), int(state.range(2))));
    for (auto _ : state) {
        for (auto& field : fields) field->Sky->DrawFrame();
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_Clear)->Args({1920, 1080, 1})->Args({3840, 2160, 1})->Args({3840, 2160, 3})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawFrame)
    ->Args({1920, 1080, 5000, 1})
    ->Args({1920, 1080, 10000, 1})
    ->Args({3840, 2160, 1000, 1})
    ->Args({3840, 2160, 5000, 1})
    ->Args({3840, 2160, 10000, 1})
    ->Args({3840, 2160, 10000, 3})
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
        std::printf("\nframe cost as a multiple of clearing the same bitmaps:\n");
        std::printf("  %-9s %6s %7s %10s %10s %6s\n", "size", "stars", "fields", "frame us", "clear us", "ratio");
        for (const auto& [name, time] : Times) {
            int w = 0, h = 0, stars = 0, fields = 0;
            if (std::sscanf(name.c_str(), "BM_DrawFrame/%d/%d/%d/%d", &w, &h, &stars, &fields) != 4) continue;
            const auto clear =
                Times.find("BM_Clear/" + std::to_string(w) + "/" + std::to_string(h) + "/" + std::to_string(fields));
            if (clear == Times.end() || clear->second <= 0) continue;
            std::printf("  %4dx%-4d %6d %7d %10.1f %10.1f %6.2f\n", w, h, stars, fields, time, clear->second,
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
