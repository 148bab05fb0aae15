/*
 * Prepares the tool's input and output. Arguments gets the command-line arguments as UTF-8 without
 * the program name. SetUpStreams sets the standard streams to pass bytes through unchanged and
 * lets a console show UTF-8.
 */
#include "CCommandLine.h"

#if defined(_WIN32)
#include "CNativeFile.h"

#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>
#endif

std::vector<std::string> CCommandLine::Arguments(int argc, char** argv)
{
#if defined(_WIN32)
    int count = 0;
    // On Windows the arguments are rebuilt from the wide command line, so characters outside the
    // local code page reach the commands as UTF-8; argv is used only if this fails.
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide) {
        std::vector<std::string> args;
        for (int i = 1; i < count; ++i)
            args.push_back(CNativeFile::Utf8(wide[i]));
        LocalFree(wide);
        return args;
    }
#endif
    // Skips the program name; with argc 0 the result is empty.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
}

void CCommandLine::SetUpStreams()
{
#if defined(_WIN32)
    // Binary mode keeps the C runtime from turning each "\n" into "\r\n" on output.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // A console shows the UTF-8 of paths and names as letters.
    SetConsoleOutputCP(CP_UTF8);
#endif
}
