#include "desktop/IdleService.h"

namespace {
constexpr const char* UnitName = "cosmara-wayland.service";
constexpr const char* Manager = "org.freedesktop.systemd1";
constexpr const char* ManagerPath = "/org/freedesktop/systemd1";
constexpr const char* ManagerInterface = "org.freedesktop.systemd1.Manager";
} // namespace

TIdleService::TIdleService()
{
    GError* error = nullptr;
    FBus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!FBus) {
        FProblem = error->message;
        g_error_free(error);
        return;
    }
    // The manager answers on the user's bus only when systemd runs the session.
    GVariant* reply = nullptr;
    FProblem = Call("GetUnitFileState", g_variant_new("(s)", UnitName), &reply);
    if (reply) g_variant_unref(reply);
    if (!FProblem.empty()) g_clear_object(&FBus);
}

TIdleService::~TIdleService() { g_clear_object(&FBus); }

std::string TIdleService::Call(const char* method, GVariant* parameters, GVariant** reply)
{
    GError* error = nullptr;
    GVariant* result = g_dbus_connection_call_sync(FBus, Manager, ManagerPath, ManagerInterface, method, parameters,
                                                   nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
    if (!result) {
        g_dbus_error_strip_remote_error(error);
        std::string message = error->message;
        g_error_free(error);
        return message;
    }
    if (reply) *reply = result;
    else g_variant_unref(result);
    return std::string();
}

bool TIdleService::Enabled()
{
    if (!FBus) return false;
    GVariant* reply = nullptr;
    if (!Call("GetUnitFileState", g_variant_new("(s)", UnitName), &reply).empty()) return false;
    const gchar* state = nullptr;
    g_variant_get(reply, "(&s)", &state);
    const bool enabled = g_str_equal(state, "enabled");
    g_variant_unref(reply);
    return enabled;
}

std::string TIdleService::Set(bool on)
{
    if (!FBus) return FProblem;
    const gchar* units[] = {UnitName, nullptr};
    std::string problem;
    if (on) {
        // Not for this boot only (false), and not over another unit's links (false).
        problem = Call("EnableUnitFiles", g_variant_new("(^asbb)", units, FALSE, FALSE));
        if (problem.empty()) problem = Call("Reload", nullptr);
        if (problem.empty()) problem = Call("StartUnit", g_variant_new("(ss)", UnitName, "replace"));
    } else {
        problem = Call("StopUnit", g_variant_new("(ss)", UnitName, "replace"));
        // A unit that was not running is no reason to keep it enabled.
        const std::string disabling = Call("DisableUnitFiles", g_variant_new("(^asb)", units, FALSE));
        if (problem.empty() || disabling.empty()) problem = disabling;
        if (disabling.empty()) (void)Call("Reload", nullptr);
    }
    return problem;
}
