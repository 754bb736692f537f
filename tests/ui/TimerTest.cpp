// Timers tick through the message loop, never pile up, and keep ticking
// while an exception's message box is open.
#include "tests/ui/UiTest.h"
#include "framework/system/Exceptions.h"
#include "framework/ui/ChildControl.h"

namespace {

class TimerTest : public UiTest {};

// A control that runs a probe when its window is about to be made.
class TProbeControl : public TChildControl {
public:
    explicit TProbeControl(TComponent* owner) : TChildControl(owner) {}
    std::function<void()> OnMaking;

protected:
    void CreateParams(TCreateParams& params) override
    {
        if (OnMaking) OnMaking();
        TChildControl::CreateParams(params);
        params.WindowClassName = L"TProbeControl";
    }
};

// A timer that cannot start (Windows out of timers) raises as the window is
// made; by then the form must be whole: its controls made, its images
// aligned. So nothing ticks while the controls are still being made.
TEST_F(TimerTest, StartsOnlyOnceTheFormsControlsAndImagesAreMade)
{
    TTimer* timer = nullptr;
    TImageControl* image = nullptr;
    int madeControls = 0;
    bool tickingBeforeControls = false;
    auto form = MakeForm([&](TTestForm& f) {
        f.SetClientWidth(120);
        f.SetClientHeight(80);
        image = f.AddImage();
        image->Align = alClient;
        timer = f.AddTimer();
        timer->SetInterval(50);
        timer->OnTimer = [](TObject*) {};
        for (int i = 0; i < 2; ++i) {
            TProbeControl* control = f.AddControl<TProbeControl>(&f);
            control->SetBounds(0, 20 * i, 10, 10);
            control->OnMaking = [&] {
                ++madeControls;
                // A timer's id is its address. Killing it is the one way to
                // ask Windows whether it runs; the test restarts it below.
                if (KillTimer(f.Handle(), reinterpret_cast<UINT_PTR>(timer))) tickingBeforeControls = true;
            };
        }
    });
    form->HandleNeeded();
    EXPECT_EQ(madeControls, 2);
    EXPECT_FALSE(tickingBeforeControls);
    EXPECT_EQ(image->Width(), 120);
    EXPECT_TRUE(KillTimer(form->Handle(), reinterpret_cast<UINT_PTR>(timer)))
        << "the timer runs once the form is whole";
}

TEST_F(TimerTest, TicksOnceTheWindowExistsWhileEnabled)
{
    int ticks = 0;
    TTimer* timer = nullptr;
    auto form = MakeForm([&](TTestForm& f) {
        timer = f.AddTimer();
        timer->SetInterval(10);
        timer->OnTimer = [&](TObject* sender) {
            EXPECT_EQ(sender, timer);
            ++ticks;
        };
    });
    PumpFor(100);
    EXPECT_EQ(ticks, 0) << "no window, no ticks";

    form->HandleNeeded();
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }));

    timer->SetEnabled(false);
    PumpFor(50);
    const int stopped = ticks;
    PumpFor(100);
    EXPECT_EQ(ticks, stopped);

    timer->SetEnabled(true);
    EXPECT_TRUE(PumpUntil([&] { return ticks >= stopped + 3; }));

    timer->SetInterval(0);
    PumpFor(50);
    const int zero = ticks;
    PumpFor(100);
    EXPECT_EQ(ticks, zero);
}

// A slow tick delays the next one; missed ticks are not made up for.
TEST_F(TimerTest, SlowTicksLowerTheRateInsteadOfPilingUp)
{
    std::vector<DWORD> starts;
    auto form = MakeForm([&](TTestForm& f) {
        TTimer* timer = f.AddTimer();
        timer->SetInterval(10);
        timer->OnTimer = [&](TObject*) {
            starts.push_back(GetTickCount());
            Sleep(100);
        };
    });
    form->HandleNeeded();
    ASSERT_TRUE(PumpUntil([&] { return starts.size() >= 5; }));
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], 95u) << "tick " << i;
}

TEST_F(TimerTest, KeepsTickingWhileAnExceptionBoxIsOpen)
{
    FApp->OnException = nullptr;
    FApp->SetTitle(L"Cosmara XE");
    std::atomic<int> ticks{0};
    int ticksWhenShown = 0;
    int ticksWhenClosing = 0;
    auto form = MakeForm([&](TTestForm& f) {
        TTimer* timer = f.AddTimer();
        timer->SetInterval(20);
        timer->OnTimer = [&](TObject*) { ++ticks; };
        f.OnKeyDown = [&](TObject*, WORD&, TShiftState) {
            ticksWhenShown = ticks;
            throw EWriteError(L"Cannot write file");
        };
    });
    form->Show();
    TBoxWatcher watcher(L"Cosmara XE", 400, [&] { ticksWhenClosing = ticks; });
    SendMessageW(form->Handle(), WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(watcher.Finish());
    EXPECT_EQ(watcher.Seen().Text, L"Cannot write file.");
    EXPECT_GE(ticksWhenClosing - ticksWhenShown, 5);
}

// A handler that fails on every tick opens one box, not one per interval;
// other timers go on meanwhile.
TEST_F(TimerTest, AFailingTickDoesNotRunAgainWhileItsBoxIsOpen)
{
    FApp->OnException = nullptr;
    FApp->SetTitle(L"Cosmara XE");
    std::atomic<bool> failing{true};
    std::atomic<int> failingTicks{0};
    std::atomic<int> otherTicks{0};
    int othersWhenClosing = 0;
    int failedWhenClosing = 0;
    auto form = MakeForm([&](TTestForm& f) {
        TTimer* bad = f.AddTimer();
        bad->SetInterval(10);
        bad->OnTimer = [&](TObject*) {
            ++failingTicks;
            if (failing) throw Exception(L"frame failed");
        };
        TTimer* good = f.AddTimer();
        good->SetInterval(10);
        good->OnTimer = [&](TObject*) { ++otherTicks; };
    });
    form->Show();
    TBoxWatcher watcher(L"Cosmara XE", 300, [&] {
        othersWhenClosing = otherTicks;
        failedWhenClosing = failingTicks;
        failing = false;
    });
    ASSERT_TRUE(PumpUntil([&] { return failingTicks > 0; }));
    ASSERT_TRUE(watcher.Finish());
    EXPECT_EQ(watcher.MostOpen(), 1);
    EXPECT_EQ(failedWhenClosing, 1);
    EXPECT_GE(othersWhenClosing, 5);
    EXPECT_TRUE(PumpUntil([&] { return failingTicks > 2; })) << "ticks again after the box";
}

TEST_F(TimerTest, StopsWithTheFormThatIsBeingDestroyed)
{
    int ticksInDestroy = -1;
    int ticks = 0;
    {
        auto form = MakeForm([&](TTestForm& f) {
            TTimer* timer = f.AddTimer();
            timer->SetInterval(5);
            timer->OnTimer = [&](TObject*) { ++ticks; };
            // A box in OnDestroy runs a loop; no tick may come in it.
            f.OnDestroy = [&](TObject*) {
                const int before = ticks;
                PumpFor(60);
                ticksInDestroy = ticks - before;
            };
        });
        form->HandleNeeded();
        ASSERT_TRUE(PumpUntil([&] { return ticks > 0; }));
    }
    EXPECT_EQ(ticksInDestroy, 0);
}

} // namespace
