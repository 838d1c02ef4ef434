#pragma once

#include <gtest/gtest.h>

#include "services/failure.h"

namespace testing_support {

// The failure an operation raises; a test failure when it raises none.
inline services::FailureNumber failure_of(auto operation) {
    try {
        operation();
    } catch (const services::Failure& failure) {
        return failure.number();
    }
    ADD_FAILURE() << "no failure raised";
    return services::FailureNumber{};
}

}  // namespace testing_support
