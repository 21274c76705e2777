// What a call raises, as the user is shown it: "kind: message". A test states the kind and the
// message it expects in one comparison, EXPECT_EQ(ErrorOf([&] { ... }), "EQVRException: No
// Solution"), and a failure prints what was raised instead.
#pragma once

#include <exception>
#include <string>

#include "engine/errors.h"

namespace qvr::testing {

// "kind: message" of the engine's error kinds; "no error" when the call returns; a foreign
// exception (one that should have been turned into our kinds) is named as such.
template <class Call>
std::string ErrorOf(Call&& call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.KindName() + ": " + e.Message();
    } catch (const std::exception& e) {
        return std::string("foreign exception: ") + e.what();
    }
    return "no error";
}

}  // namespace qvr::testing
