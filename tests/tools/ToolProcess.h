// Runs the built tensora-render as a user would: a child process with its own arguments,
// environment and working folder, its output captured.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

struct ToolRun
{
    int exitCode = -1; // -1 when the child did not exit normally
    std::string out;
    std::string err;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// Starts the program with the arguments; its standard output and error go to the files.
pid_t startProcess(const std::string& program, const std::vector<std::string>& arguments, const Environment& extra,
                   const std::string& folder, const std::string& outFile, const std::string& errFile);

// Waits for the child; returns its exit code, or -1.
int waitForExit(pid_t child);

ToolRun runProcess(const std::string& program, const std::vector<std::string>& arguments, const Environment& extra,
                   const std::string& folder);

// Runs the program with its standard output and error on a pseudo-terminal; returns all it wrote.
ToolRun runInTerminal(const std::string& program, const std::vector<std::string>& arguments,
                      const Environment& extra, const std::string& folder);

std::string readText(const std::string& path);
