/*
 * Answers the connectivity query either from a test probe or by reading NetworkManager's
 * Connectivity property over a private system-bus connection. Each step of the D-Bus path (bus
 * address, connection, property call, unboxing a uint32) can fail, and any failure yields Unknown.
 * Only the numeric states 1 and 4 map to Offline and Online.
 */
#include "platform/net/Connectivity.h"

#include <gio/gio.h>

#include <memory>
#include <mutex>

namespace net {

namespace {

constexpr int kCallTimeoutMs = 3000;

std::mutex g_probeMutex;
std::function<Connectivity()> g_probe;

// Skips null, so each unique_ptr below can take a pointer that a failed GLib call left unset.
template <class T, void (*Free)(T*)> struct GFree {
    void operator()(T* p) const {
        if (p)
            Free(p);
    }
};
using ErrorPtr = std::unique_ptr<GError, GFree<GError, g_error_free>>;
using VariantPtr = std::unique_ptr<GVariant, GFree<GVariant, g_variant_unref>>;

void UnrefObject(GDBusConnection* c) {
    g_object_unref(c);
}
using ConnectionPtr = std::unique_ptr<GDBusConnection, GFree<GDBusConnection, UnrefObject>>;

Connectivity AskNetworkManager() {
    GError* raw = nullptr;
    // A connection of our own (not the shared singleton), closed at the end.
    char* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &raw);
    ErrorPtr addressError(raw);
    if (!address)
        return Connectivity::Unknown;
    raw = nullptr;
    ConnectionPtr bus(g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw));
    g_free(address);
    ErrorPtr connectError(raw);
    if (!bus)
        return Connectivity::Unknown;
    raw = nullptr;
    // NO_AUTO_START keeps the call from launching NetworkManager when it is not running; the reply
    // must have type (v), which boxes the property value.
    VariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.NetworkManager", "/org/freedesktop/NetworkManager",
        "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.freedesktop.NetworkManager", "Connectivity"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &raw));
    ErrorPtr callError(raw);
    // Closed before the reply is examined, so the private connection does not outlive the call.
    g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
    if (!reply)
        return Connectivity::Unknown;
    GVariant* boxed = nullptr;
    g_variant_get(reply.get(), "(v)", &boxed);
    VariantPtr value(boxed);
    // A non-uint32 value gives Unknown rather than a guess.
    if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_UINT32))
        return Connectivity::Unknown;
    return ConnectivityFromNetworkManager(g_variant_get_uint32(value.get()));
}

} // namespace

Connectivity ConnectivityFromNetworkManager(unsigned state) {
    switch (state) {
    case 1:
        return Connectivity::Offline;
    case 4:
        return Connectivity::Online;
    default:
        return Connectivity::Unknown; // unknown, behind a portal, limited
    }
}

Connectivity QueryConnectivity() {
    // The probe is copied under the lock and called outside it, so a slow probe does not hold the
    // mutex, and a concurrent SetConnectivityProbe cannot destroy the function while it runs.
    std::function<Connectivity()> probe;
    {
        std::lock_guard lock(g_probeMutex);
        probe = g_probe;
    }
    return probe ? probe() : AskNetworkManager();
}

void SetConnectivityProbe(std::function<Connectivity()> probe) {
    std::lock_guard lock(g_probeMutex);
    g_probe = std::move(probe);
}

} // namespace net
