#pragma once

#include <ostream>

class IPrompts;
class ISettingsStore;

// The few process-wide services the data objects use: the prompts sink, the
// settings store and the diagnostic output stream. The editor and the
// command-line tool install their own at start; until then messages go to
// the standard error stream and settings are kept in memory.
class CCoreServices {
public:
    static IPrompts& Prompts();
    static ISettingsStore& Settings();
    static std::ostream& Out();

    // Passing null restores the default.
    static void SetPrompts(IPrompts* prompts);
    static void SetSettings(ISettingsStore* settings);
    static void SetOut(std::ostream* out);
};
