// The Wayland edition's loop. What it implements of the saver:
// - shown at once, or with --idle each time the desktop says the user has
//   been idle that long (wayland/Idle.h), hidden again on the input that
//   ends a saver, for the whole session; while it waits it has no surface
//   and no timer, and sleeps in poll;
// - every output covered by a surface of its own, an overlay of the layer
//   shell where offered, else a full-screen toplevel; outputs that come
//   while it runs are covered, those that go lose their surface;
// - on GNOME, which has no layer shell, its Overview left first;
// - a key, a button, a touch or the eleventh pointer motion end it
//   (TSaverEnding), as SIGTERM and SIGINT do;
// - frames at --delay, each only after the compositor showed the last, so an
//   output that is not shown (or switched off) gets none and the program
//   sleeps in poll.
#include "wayland/Driver.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "hack/Clock.h"
#include "hack/Pacing.h"
#include "hack/ProgramEnd.h"
#include "hack/SignalPipe.h"
#include "wayland/Idle.h"
#include "wayland/Input.h"
#include "wayland/Program.h"
#include "wayland/Registry.h"
#include "wayland/SessionBus.h"
#include "wayland/View.h"

namespace {
int Fail(const std::string& reason) { return FailureLine(ProgramName, reason); }

struct TDisconnect {
    void operator()(wl_display* display) const { wl_display_disconnect(display); }
};

// The compositor's and the bus's events only record what they said; the
// loop acts on it once a pass, and a failure there is thrown to the one
// catch that ends the program with its line (hack/ProgramEnd.h).
class TClient : public TSeatWatcher, public TIdleListener {
public:
    TClient(const TDriverOptions& options, int idleSeconds, const TMakeWaylandHack& make, TSettingsFeed* feed)
        : Options(options), IdleSeconds(idleSeconds), Make(make), Feed(feed)
    {
    }
    int Run();

private:
    void SeatAdded(wl_seat* seat) override { Input.Listen(seat); }
    void Idled() override { IdleCame = true; }

    // Outputs that came, changed or went since the last pass.
    void FollowOutputs();

    void Show();
    void Hide();
    // Waits for the compositor's events, the stop signal, or the next frame.
    bool Wait(int64_t now);
    // Waits, as the loop does, until `done` says so; a stop signal or a
    // failure ends the wait, and the result is then Run's exit code.
    int WaitUntil(const std::function<bool()>& done);
    // The compositor has answered every request made so far.
    int Roundtrip();
    // Made once the desktop can tell idle: at once, or once a seat comes.
    int StartIdle();
    // The settings file changed: a new idle delay counts from now.
    void SettingsChanged();
    int Broken();

    TDriverOptions Options;
    int IdleSeconds;
    TMakeWaylandHack Make;
    TSettingsFeed* Feed;
    bool Showing = false;
    bool IdleCame = false;
    // Destroyed in the reverse order: the surfaces, then the seat's devices,
    // then the globals, then the connection.
    std::unique_ptr<wl_display, TDisconnect> Display;
    std::unique_ptr<TRegistry> Registry;
    TInput Input;
    std::vector<std::unique_ptr<TView>> Views;
    std::unique_ptr<TSessionBus> Bus;
    std::unique_ptr<TIdleWatch> Idle;
};

void TClient::FollowOutputs()
{
    // A surface goes before its output is released.
    bool changed = false;
    for (auto& output : Registry->Outputs) changed = output->TakeDescribed() || output->Gone() || changed;
    // A surface on an output of no size goes too: sway, given one, stops
    // showing what the other outputs' surfaces commit.
    Views.erase(std::remove_if(Views.begin(), Views.end(),
                               [](const auto& v) {
                                   const TOutput* o = v->Output();
                                   return v->Gone() || (o && (o->Gone() || (o->Settled() && !o->Sized())));
                               }),
                Views.end());
    Registry->DropGoneOutputs();
    if (!changed || !Showing || Options.Target == TTarget::OwnWindow) return;
    for (auto& view : Views) view->OutputsChanged();
    for (auto& output : Registry->Outputs)
        if (output->Settled() && output->Sized() &&
            std::none_of(Views.begin(), Views.end(), [&](const auto& v) { return v->Output() == output.get(); }))
            Views.push_back(std::make_unique<TView>(*Registry, output.get(), Make, Options));
}

void TClient::Show()
{
    Showing = true;
    if (Feed) Feed->Showing();
    Input.Restart();
    if (Options.Target == TTarget::OwnWindow) {
        Views.push_back(std::make_unique<TView>(*Registry, nullptr, Make, Options));
        return;
    }
    for (auto& output : Registry->Outputs)
        if (output->Sized()) Views.push_back(std::make_unique<TView>(*Registry, output.get(), Make, Options));
    // Without the layer shell the saver's windows are full-screen windows,
    // which GNOME's Overview would show as small pictures under its panels.
    // The bus is held only for GNOME's idle monitor; elsewhere it is opened
    // for the call alone, so that losing it changes nothing.
    if (!Registry->LayerShell && Options.Target != TTarget::OwnWindow) {
        if (Bus)
            Bus->LeaveOverview();
        else
            TSessionBus().LeaveOverview();
    }
}

void TClient::Hide()
{
    Views.clear();
    Showing = false;
}

int TClient::Broken()
{
    const int error = wl_display_get_error(Display.get());
    return Fail(std::string("the connection to the compositor broke: ") + std::strerror(error ? error : EPIPE));
}

bool TClient::Wait(int64_t now)
{
    wl_display* display = Display.get();
    while (wl_display_prepare_read(display) != 0)
        if (wl_display_dispatch_pending(display) < 0) return false;
    short events = POLLIN;
    if (wl_display_flush(display) < 0) {
        if (errno != EAGAIN) {
            wl_display_cancel_read(display);
            return false;
        }
        events |= POLLOUT;
    }
    // Only a surface whose last frame was shown has a frame due; one the
    // compositor does not show keeps no timer going.
    int timeout = -1;
    for (auto& view : Views)
        if (view->Waiting()) {
            const int wait = PollTimeoutMs(view->Due(), now);
            timeout = timeout < 0 ? wait : std::min(timeout, wait);
        }
    // The session bus, where it is held, may want a wake-up of its own.
    const int busFd = Bus ? Bus->Fd() : -1;
    if (busFd >= 0 && Bus->WakeAt() != UINT64_MAX) {
        const int wait = PollTimeoutMs(int64_t(Bus->WakeAt()), now);
        timeout = timeout < 0 ? wait : std::min(timeout, wait);
    }
    // A negative descriptor is left out by poll.
    pollfd waits[4] = {{wl_display_get_fd(display), events, 0},
                       {StopSignalFd(), POLLIN, 0},
                       {busFd, busFd >= 0 ? Bus->Events() : short(0), 0},
                       {Feed ? Feed->Fd() : -1, POLLIN, 0}};
    if (poll(waits, 4, timeout) > 0 && (waits[0].revents & (POLLIN | POLLERR | POLLHUP))) {
        if (wl_display_read_events(display) < 0) return false;
    } else {
        wl_display_cancel_read(display);
    }
    if (waits[3].revents & POLLIN) SettingsChanged();
    if (busFd >= 0 && !Bus->Process()) throw std::runtime_error("the connection to the session bus broke");
    return wl_display_dispatch_pending(display) >= 0;
}

int TClient::WaitUntil(const std::function<bool()>& done)
{
    while (!done()) {
        if (StopRequested()) return 0;
        if (!Wait(NowMicroseconds())) return Broken();
    }
    return -1;
}

int TClient::Roundtrip()
{
    bool answered = false;
    static constexpr wl_callback_listener Answered = {
        .done =
            [](void* data, wl_callback* callback, uint32_t) {
                *static_cast<bool*>(data) = true;
                wl_callback_destroy(callback);
            },
    };
    wl_callback* sync = wl_display_sync(Display.get());
    wl_callback_add_listener(sync, &Answered, &answered);
    const int code = WaitUntil([&] { return answered; });
    // Stopped before the answer: the callback must not write to `answered`.
    if (!answered) wl_callback_destroy(sync);
    return code;
}

int TClient::StartIdle()
{
    // The compositor's own protocol needs a seat; where there is none yet
    // (phoc before its first input device) the loop makes the watch once
    // one comes.
    if (OffersWaylandIdle(*Registry)) {
        Idle = WatchWaylandIdle(*Registry, IdleSeconds, *this);
        return -1;
    }
    Bus = std::make_unique<TSessionBus>();
    Idle = WatchMutterIdle(*Bus, IdleSeconds, *this);
    if (const int code = WaitUntil([&] { return !Idle->Asking(); }); code >= 0) return code;
    if (Idle->Refused())
        return Fail("the desktop does not say when the user is idle (it offers neither ext_idle_notifier_v1 "
                    "nor org_kde_kwin_idle, and no GNOME idle monitor answers on the session bus)");
    return -1;
}

void TClient::SettingsChanged()
{
    const int seconds = Feed->Changed();
    if (IdleSeconds == 0 || seconds == IdleSeconds) return;
    IdleSeconds = seconds;
    Idle.reset();
    // The compositor's protocol: the loop makes the new watch.
    if (Bus) Idle = WatchMutterIdle(*Bus, IdleSeconds, *this);
}

int TClient::Run()
{
    const char* shell = std::getenv("COSMARA_WAYLAND_SHELL");
    Display.reset(wl_display_connect(nullptr));
    if (!Display) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        return Fail(std::string("cannot connect to a Wayland compositor at \"") + (name && *name ? name : "wayland-0") +
                    "\"");
    }
    Registry = std::make_unique<TRegistry>(Display.get(), shell && std::strcmp(shell, "xdg") == 0, *this);
    // The globals, then what each output says of itself; a compositor that
    // does not answer is waited for as the loop waits, with the stop signal.
    for (int round = 0; round < 2; ++round)
        if (const int code = Roundtrip(); code >= 0) return code;
    if (!Registry->Compositor) return Fail("the compositor offers no wl_compositor of version 4");
    if (!Registry->Shm) return Fail("the compositor offers no wl_shm");
    if (!Registry->LayerShell && !Registry->WmBase)
        return Fail("the compositor offers neither zwlr_layer_shell_v1 nor xdg_wm_base");
    if (Options.Target == TTarget::OwnWindow && !Registry->WmBase) return Fail("the compositor offers no xdg_wm_base");

    if (IdleSeconds > 0) {
        if (const int code = StartIdle(); code >= 0) return code;
    } else {
        Show();
    }
    while (!StopRequested()) {
        if (IdleCame) {
            IdleCame = false;
            if (!Showing && !(Idle && Idle->Inhibited())) Show();
        }
        FollowOutputs();
        for (auto& view : Views) view->Follow();
        const int64_t now = NowMicroseconds();
        if (IdleSeconds > 0 && !Idle) Idle = WatchWaylandIdle(*Registry, IdleSeconds, *this);
        if (Idle && Idle->Refused()) return Fail("GNOME's idle monitor refused a new idle watch");
        if (Showing &&
            (Input.Ended() || std::any_of(Views.begin(), Views.end(), [](const auto& v) { return v->CloseAsked(); }))) {
            if (IdleSeconds == 0) return 0;
            Hide();
        }
        for (auto& view : Views)
            if (view->Waiting() && view->Due() <= now) view->Draw(now);
        if (!Wait(now)) return Broken();
    }
    return 0;
}
} // namespace

int WaylandMain(const TDriverOptions& options, int idleSeconds, const TMakeWaylandHack& make, TSettingsFeed* feed)
{
    return RunWatchingStopSignals(ProgramName, [&] { return TClient(options, idleSeconds, make, feed).Run(); });
}
