#include <gtest/gtest.h>

#include <dlfcn.h>

#include "platform/os/ModuleHandle.h"

namespace {

void localFunction() {}

TEST(ModuleHandle, IsTheLoadAddressOfTheObjectThatHoldsIt)
{
    // Linked statically into this test, the module is the test program itself.
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&localFunction), &info), 0);
    void* handle = getModuleHandle();
    EXPECT_NE(handle, nullptr);
    EXPECT_EQ(handle, info.dli_fbase);
    EXPECT_EQ(getModuleHandle(), handle);
}

} // namespace
