// Keeping the service password out of reach once the process holds it: no core dump (one would
// hold the password in clear, readable wherever cores are collected), and its buffers wiped after
// use. Linux only.
#pragma once

#include <string>

namespace qvr {

// From now on the process writes no core and other processes of the user cannot read its
// memory; it stays so until the process ends, since freed memory may still hold the password.
void ForbidCoreDumps();

// Overwrites the text's characters with zeros (in a way the compiler keeps) and empties it.
void WipeSecret(std::string& secret);

// Wipes a secret when the step that uses it ends, however it ends.
class WipeOnExit {
public:
    explicit WipeOnExit(std::string& secret) : secret_(secret) {}
    ~WipeOnExit() { WipeSecret(secret_); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    std::string& secret_;
};

}  // namespace qvr
