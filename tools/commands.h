// The commands of cgmtool. Each takes the whole command line (argv[1] is the
// command's name) and returns the process's exit status: 0 success, 1 failure,
// 2 a usage error.
#pragma once

#include <string>

namespace cgmtool {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

int runInfo(int argc, char** argv);
int runDump(int argc, char** argv);
int runElements(int argc, char** argv);
int runConvert(int argc, char** argv);
int runRender(int argc, char** argv);
int runStructure(int argc, char** argv);

// "cgmtool: <message>" on standard error, one line.
void reportError(const std::string& message);
// A usage error: the message and a pointer to --help; returns EXIT_USAGE.
int usageError(const std::string& command, const std::string& message);

}  // namespace cgmtool
