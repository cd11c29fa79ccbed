#include "tests/tools/ToolProcess.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

[[noreturn]] void execute(const std::string& program, const std::vector<std::string>& arguments,
                          const Environment& extra, const std::string& folder)
{
    for (const auto& [name, value] : extra) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    if (chdir(folder.c_str()) != 0) {
        _exit(126);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

} // namespace

pid_t startProcess(const std::string& program, const std::vector<std::string>& arguments, const Environment& extra,
                   const std::string& folder, const std::string& outFile, const std::string& errFile)
{
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int nothing = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || nothing < 0) {
            _exit(126);
        }
        dup2(nothing, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execute(program, arguments, extra, folder);
    }
    return child;
}

int waitForExit(pid_t child)
{
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

std::string readText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

ToolRun runProcess(const std::string& program, const std::vector<std::string>& arguments, const Environment& extra,
                   const std::string& folder)
{
    char pattern[] = "/tmp/tensora-tool-output-XXXXXX";
    const char* capture = mkdtemp(pattern);
    const std::string outFile = std::string(capture) + "/out";
    const std::string errFile = std::string(capture) + "/err";
    ToolRun run;
    run.exitCode = waitForExit(startProcess(program, arguments, extra, folder, outFile, errFile));
    run.out = readText(outFile);
    run.err = readText(errFile);
    unlink(outFile.c_str());
    unlink(errFile.c_str());
    rmdir(capture);
    return run;
}

ToolRun runInTerminal(const std::string& program, const std::vector<std::string>& arguments,
                      const Environment& extra, const std::string& folder)
{
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        execute(program, arguments, extra, folder);
    }
    ToolRun run;
    if (child < 0) {
        return run;
    }
    char buffer[4096];
    ssize_t got;
    // Reading ends with EIO once the child has closed its side.
    while ((got = read(terminal, buffer, sizeof buffer)) > 0) {
        run.out.append(buffer, static_cast<std::size_t>(got));
    }
    close(terminal);
    run.exitCode = waitForExit(child);
    return run;
}
