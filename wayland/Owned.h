#pragma once
// One owner for each Wayland object: a unique_ptr whose deleter is the
// protocol's own destroy request, as the Windows side owns its handles. A
// class that holds several destroys them in the reverse order of their
// declaration, so it declares what must outlive the rest first.
#include <wayland-client.h>

#include <memory>

// Declared with its call: TOwned<wl_surface> Surface{nullptr, wl_surface_destroy}.
// (The generated calls are static inline, so the deleter holds a pointer to
// one rather than naming it in the type.)
template <class T>
using TOwned = std::unique_ptr<T, void (*)(T*)>;

// Outputs and seats have a release request from a version on: it tells the
// compositor too. Before that version only the proxy can go.
inline void ReleaseOutput(wl_output* output)
{
    if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output);
    else
        wl_output_destroy(output);
}

inline void ReleaseSeat(wl_seat* seat)
{
    if (wl_seat_get_version(seat) >= WL_SEAT_RELEASE_SINCE_VERSION)
        wl_seat_release(seat);
    else
        wl_seat_destroy(seat);
}
