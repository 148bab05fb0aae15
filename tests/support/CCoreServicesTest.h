#pragma once

#include "CCoreServices.h"
#include "CMemorySettings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

// A test whose core services are its own while it runs: settings in memory
// and an output stream it can read.
class CCoreServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CCoreServices::SetSettings(&settings);
        CCoreServices::SetOut(&OutStream());
    }
    void TearDown() override
    {
        CCoreServices::SetOut(nullptr);
        CCoreServices::SetSettings(nullptr);
    }
    // Where the program's output goes; a test that expects a flood of it
    // may send it elsewhere.
    virtual std::ostream& OutStream() { return out; }

    CMemorySettings settings;
    std::ostringstream out;
};
