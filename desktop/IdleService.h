#pragma once
// Starting the saver with the session: the shipped user unit, enabled and
// started (or stopped and disabled) through the user's service manager on
// its D-Bus interface. The unit reads the delay from the settings file, so it
// is never edited.
#include <functional>
#include <string>

#include <gio/gio.h>

class TIdleService {
public:
    // Told once, when a change has been made or has failed: an empty text or
    // what went wrong.
    using TDone = std::function<void(const std::string& problem)>;
    // Told once, when the manager has answered whether the unit starts with
    // the session (problem empty), or what kept it from answering.
    using TState = std::function<void(bool enabled, const std::string& problem)>;

    TIdleService();
    // A change or a question still waiting for the manager is dropped untold.
    ~TIdleService();
    TIdleService(const TIdleService&) = delete;
    TIdleService& operator=(const TIdleService&) = delete;

    // Asks whether the unit starts with the session. Returns at once: a
    // manager that hangs would otherwise keep the window from opening for the
    // whole call timeout. Told from the main loop, or at once when this
    // session has no bus; a session without a user service manager is told
    // its problem.
    void Read(TState told);
    // On: from now on in every session and at once in this one. Off: stopped
    // and never started again. Returns at once; the manager can take seconds,
    // and done is called from the main loop when it has answered.
    void Set(bool on, TDone done);

private:
    struct TChange;
    static void Step(TChange* change);
    static void OnReply(GObject* bus, GAsyncResult* result, gpointer change);
    static void OnState(GObject* bus, GAsyncResult* result, gpointer told);
    GCancellable* Cancel();

    GDBusConnection* FBus = nullptr;
    GCancellable* FCancel = nullptr;
    std::string FProblem;
};
