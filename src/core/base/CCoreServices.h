#pragma once

#include <ostream>

class ISettingsStore;

// The few process-wide services the data objects use: the settings store and
// the diagnostic output stream. The editor and the command-line tool install
// their own at start; until then settings are kept in memory and diagnostics
// go to the standard error stream. Nothing here asks the user anything: what
// a reader or writer has to say it reports to its caller (CReport).
class CCoreServices {
public:
    static ISettingsStore& Settings();
    static std::ostream& Out();

    // Passing null restores the default.
    static void SetSettings(ISettingsStore* settings);
    static void SetOut(std::ostream* out);
};
