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

    TIdleService();
    // A change still waiting for the manager is dropped untold.
    ~TIdleService();
    TIdleService(const TIdleService&) = delete;
    TIdleService& operator=(const TIdleService&) = delete;

    // False when this session has no user service manager on its bus.
    bool Available() const { return FBus != nullptr; }
    // Why not, when it is not.
    const std::string& Problem() const { return FProblem; }
    // Whether the unit starts with the session.
    bool Enabled();
    // On: from now on in every session and at once in this one. Off: stopped
    // and never started again. Returns at once; the manager can take seconds,
    // and done is called from the main loop when it has answered.
    void Set(bool on, TDone done);

private:
    struct TChange;
    static void Step(TChange* change);
    static void OnReply(GObject* bus, GAsyncResult* result, gpointer change);
    std::string Call(const char* method, GVariant* parameters, GVariant** reply = nullptr);

    GDBusConnection* FBus = nullptr;
    GCancellable* FCancel = nullptr;
    std::string FProblem;
};
