// A suite of end-to-end tests that share one private X server: started
// before the suite's first test, ended after its last.
#pragma once

#include <gtest/gtest.h>

#include "virtual_display.h"

class display_suite : public testing::Test {
protected:
    static void SetUpTestSuite() { display_ = new virtual_display(); }
    static void TearDownTestSuite()
    {
        delete display_;
        display_ = nullptr;
    }

    inline static virtual_display* display_ = nullptr;
};
