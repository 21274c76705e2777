// The program's own version, set once by the build (the CMake project version): the main
// window's caption, `qvr --version`, `TestQVR --version` and the about text all show it.
#pragma once

namespace qvr {

// "*****" when the build sets no version.
const char* ProgramVersion();

}  // namespace qvr
