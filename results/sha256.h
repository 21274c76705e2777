// SHA-256 (FIPS 180-4) of a text, as 64 lower-case hexadecimal digits: the fingerprint by which a
// hearing tells that the certificate it looks at is the one the race was scored with.
#pragma once

#include <string>
#include <string_view>

namespace qvr {

std::string Sha256Hex(std::string_view data);

}  // namespace qvr
