#include "tools/tensora-render/PluginLocator.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class PluginLocator : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tensora-locator-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        ASSERT_EQ(mkdir((root_ + "/bin").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((root_ + "/lib").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((root_ + "/lib/vst").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((root_ + "/build").c_str(), 0755), 0);
    }

    void TearDown() override { EXPECT_EQ(std::system(("rm -rf '" + root_ + "'").c_str()), 0); }

    void touch(const std::string& path) { std::ofstream(root_ + path) << "module"; }

    PluginSearch search() const
    {
        PluginSearch s;
        s.executable = root_ + "/bin/tensora-render";
        s.fromExecutable = "../lib/vst/Tensora.so";
        s.built = root_ + "/build/Tensora.so";
        return s;
    }

    std::string root_;
};

TEST_F(PluginLocator, TakesTheFirstPlaceThatHasOne)
{
    touch("/lib/vst/Tensora.so");
    touch("/build/Tensora.so");
    struct Case
    {
        std::string option;
        std::string environment;
        bool installed;
        std::string path;
        const char* source;
    };
    const std::vector<Case> cases = {
        {"/x/given.so", "/x/env.so", true, "/x/given.so", "--plugin"},
        {"given.so", "", true, "./given.so", "--plugin"},
        {"", "/x/env.so", true, "/x/env.so", "TENSORA_PLUGIN"},
        {"", "env.so", true, "./env.so", "TENSORA_PLUGIN"},
        {"", "", true, root_ + "/lib/vst/Tensora.so", "installed"},
        {"", "", false, root_ + "/build/Tensora.so", "built"},
    };
    for (const Case& c : cases) {
        if (!c.installed) {
            unlink((root_ + "/lib/vst/Tensora.so").c_str());
        }
        PluginSearch s = search();
        s.option = c.option;
        s.environment = c.environment;
        PluginChoice choice;
        std::string error;
        ASSERT_TRUE(locatePlugin(s, choice, error)) << error;
        EXPECT_EQ(choice.path, c.path);
        EXPECT_EQ(choice.source, c.source);
    }
}

TEST_F(PluginLocator, NamesEveryPlaceItLookedInWhenNoneHasOne)
{
    PluginChoice choice;
    std::string error;
    EXPECT_FALSE(locatePlugin(search(), choice, error));
    EXPECT_EQ(error, "no plug-in found (TENSORA_PLUGIN is not set, there is no " + root_ +
                         "/lib/vst/Tensora.so, there is no " + root_ + "/build/Tensora.so); name one with --plugin PATH");

    PluginSearch installedOnly = search();
    installedOnly.built.clear();
    installedOnly.executable.clear();
    EXPECT_FALSE(locatePlugin(installedOnly, choice, error));
    EXPECT_EQ(error, "no plug-in found (TENSORA_PLUGIN is not set, the tool's own folder is unknown); name one "
                     "with --plugin PATH");
}

} // namespace
