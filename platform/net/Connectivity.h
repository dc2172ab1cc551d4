// Whether the computer is connected to the internet, as NetworkManager sees
// it (its "Connectivity" property on the system bus). The answer is Unknown
// whenever it cannot be told: no system bus, no NetworkManager, an error or
// a state other than "none" or "full". Never Online on a guess.
#pragma once

#include <functional>

namespace net {

enum class Connectivity { Unknown, Offline, Online };

// Asks NetworkManager (blocks for at most a few seconds: run it off the UI
// thread), or the stand-in when one is set.
Connectivity QueryConnectivity();

// Replaces the query (tests); an empty function restores NetworkManager.
void SetConnectivityProbe(std::function<Connectivity()> probe);

// NetworkManager's connectivity number to our answer (4 full -> Online,
// 1 none -> Offline, everything else Unknown).
Connectivity ConnectivityFromNetworkManager(unsigned state);

} // namespace net
