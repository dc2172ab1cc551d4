// The custom controls and layout classes the running edition's skins and
// layout files name, registered once before the first window is built.
// The programs and everything that builds their windows the same way (the
// benchmarks) call this one function.
#pragma once

void RegisterProgramControls();
