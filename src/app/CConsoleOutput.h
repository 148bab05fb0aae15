#pragma once

// Where the editor's text output (--help, --version, the error lines of a
// scripted run) goes. On Windows the editor is a window program without a
// console of its own: started from a command prompt, it writes to that
// prompt's console; started otherwise (a double click), there is none.
class CConsoleOutput {
public:
    // Connects standard output and error to the console of the program that
    // started this one, when they lead nowhere; true when text written to
    // them is seen. Does nothing (and answers true) elsewhere.
    static bool Attach();
};
