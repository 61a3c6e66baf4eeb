#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/DiagnosticSink.h"
#include "tests/sim/SimulatedBootloader.h"

namespace orvanta::test {

// Each test starts with no device attached, and ends with every handle closed.
class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override { sim::reset(); }
    void TearDown() override { EXPECT_EQ(sim::openHandles(), 0) << "a device handle was left open"; }

    // Between the cases of a table: every case must close what it opened.
    void resetSimulator() {
        EXPECT_EQ(sim::openHandles(), 0) << "a device handle was left open";
        sim::reset();
    }

    DiagnosticSink captureSink() {
        return [this](std::string_view text) { diagnostics.append(text); };
    }

    std::string diagnostics;
};

}  // namespace orvanta::test
