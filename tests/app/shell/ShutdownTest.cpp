/*
 * Calls finish twice and then endProcess on three recording steps: each must run once, in list
 * order, and the later calls add nothing.
 */
#include "app/shell/launch/Shutdown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Shutdown, RunsEveryStepOnceInOrder)
{
    std::vector<std::string> ran;
    Shutdown shutdown{{[&] { ran.push_back("profile"); }, [&] { ran.push_back("activity"); },
                       [&] { ran.push_back("sound"); }}};
    shutdown.finish();
    shutdown.finish();
    shutdown.endProcess();
    EXPECT_EQ(ran, (std::vector<std::string>{"profile", "activity", "sound"}));
}
