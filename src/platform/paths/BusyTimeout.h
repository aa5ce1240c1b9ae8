#pragma once
// How long a run waits for a lock that another run holds before it gives up with a message: the
// company database's write lock, and an output folder while another run puts its files in place or
// finishes what a killed run left there.
namespace paths {

inline constexpr int BusyTimeoutMs = 10000;

} // namespace paths
