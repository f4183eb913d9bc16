#include <gtest/gtest.h>

#include "engine/setup/modules.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    eng::InstallEngineModules();  // every suite's engine has all its modules
    return RUN_ALL_TESTS();
}
