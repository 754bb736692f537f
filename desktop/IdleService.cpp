#include "desktop/IdleService.h"

#include <exception>
#include <memory>

namespace {
constexpr const char* UnitName = "cosmara-wayland.service";
constexpr const char* Manager = "org.freedesktop.systemd1";
constexpr const char* ManagerPath = "/org/freedesktop/systemd1";
constexpr const char* ManagerInterface = "org.freedesktop.systemd1.Manager";
constexpr int CallTimeoutMilliseconds = 10000;

std::string Message(GError* error)
{
    g_dbus_error_strip_remote_error(error);
    std::string message = error->message;
    g_error_free(error);
    return message;
}
} // namespace

// A change in flight: the calls it has made so far and how they went.
struct TIdleService::TChange {
    TChange(TIdleService* service, bool on, TDone done) : Service(service), On(on), Done(std::move(done)) {}
    TIdleService* Service;
    bool On;
    TDone Done;
    int Calls = 0;
    std::string Problem;
    // Off: whether stopping and disabling went wrong.
    std::string Stopping;
    std::string Disabling;
};

TIdleService::TIdleService()
{
    GError* error = nullptr;
    FBus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!FBus) FProblem = Message(error);
}

TIdleService::~TIdleService()
{
    if (FCancel) g_cancellable_cancel(FCancel);
    g_clear_object(&FCancel);
    g_clear_object(&FBus);
}

GCancellable* TIdleService::Cancel()
{
    if (!FCancel) FCancel = g_cancellable_new();
    return FCancel;
}

void TIdleService::Read(TState told)
{
    if (!FBus) {
        told(false, FProblem);
        return;
    }
    // The manager answers on the user's bus only when systemd runs the session.
    g_dbus_connection_call(FBus, Manager, ManagerPath, ManagerInterface, "GetUnitFileState",
                           g_variant_new("(s)", UnitName), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE,
                           CallTimeoutMilliseconds, Cancel(), OnState, new TState(std::move(told)));
}

void TIdleService::OnState(GObject* bus, GAsyncResult* result, gpointer data)
{
    const std::unique_ptr<TState> told(static_cast<TState*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    try {
        if (!reply) {
            // Cancelled: the service, and whoever asked, are gone.
            if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) g_error_free(error);
            else (*told)(false, Message(error));
            return;
        }
        const gchar* state = nullptr;
        g_variant_get(reply, "(&s)", &state);
        const bool enabled = g_str_equal(state, "enabled");
        g_variant_unref(reply);
        reply = nullptr;
        (*told)(enabled, std::string());
    } catch (const std::exception& problem) {
        if (reply) g_variant_unref(reply);
        g_warning("%s", problem.what());
    }
}

void TIdleService::Set(bool on, TDone done)
{
    if (!FBus) {
        done(FProblem);
        return;
    }
    Step(new TChange{this, on, std::move(done)});
}

// Makes the change's next call, or tells how it went when none is left.
// On: enable, reload, start, up to the first failure. Off: stop, disable,
// and reload once disabled; a unit that was not running is no reason to keep
// it enabled.
void TIdleService::Step(TChange* change)
{
    const gchar* units[] = {UnitName, nullptr};
    const char* method = nullptr;
    GVariant* parameters = nullptr;
    const int call = change->Calls++;
    if (change->On && change->Problem.empty()) {
        // Not for this boot only (false), and not over another unit's links (false).
        if (call == 0) method = "EnableUnitFiles", parameters = g_variant_new("(^asbb)", units, FALSE, FALSE);
        if (call == 1) method = "Reload";
        if (call == 2) method = "StartUnit", parameters = g_variant_new("(ss)", UnitName, "replace");
    } else if (!change->On) {
        if (call == 0) method = "StopUnit", parameters = g_variant_new("(ss)", UnitName, "replace");
        if (call == 1) method = "DisableUnitFiles", parameters = g_variant_new("(^asb)", units, FALSE);
        if (call == 2 && change->Disabling.empty()) method = "Reload";
    }
    if (!method) {
        if (!change->On)
            change->Problem = !change->Stopping.empty() && !change->Disabling.empty() ? change->Stopping
                                                                                        : change->Disabling;
        change->Done(change->Problem);
        delete change;
        return;
    }
    g_dbus_connection_call(change->Service->FBus, Manager, ManagerPath, ManagerInterface, method, parameters, nullptr,
                           G_DBUS_CALL_FLAGS_NONE, CallTimeoutMilliseconds, change->Service->Cancel(), OnReply, change);
}

void TIdleService::OnReply(GObject* bus, GAsyncResult* result, gpointer data)
{
    auto* change = static_cast<TChange*>(data);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    if (reply) g_variant_unref(reply);
    if (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        // The service, and whoever asked, are gone.
        g_error_free(error);
        delete change;
        return;
    }
    const std::string problem = error ? Message(error) : std::string();
    if (change->On) change->Problem = problem;
    else if (change->Calls == 1) change->Stopping = problem;
    else if (change->Calls == 2) change->Disabling = problem;
    Step(change);
}
