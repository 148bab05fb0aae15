#pragma once

class CReport;
class IPrompts;

// The editor's prompts: the one object its message boxes, questions and
// small editors go through. The application installs its own at start, a
// test its recording one; until then messages go to the standard error
// stream as "warning: " lines and questions are answered No.
class CEditorPrompts {
public:
    static IPrompts& Get();
    // Passing null restores the default.
    static void Set(IPrompts* prompts);

    // Shows what a reader or writer reported, in its order: each message in
    // its box, each trace line in the output window.
    static void Show(const CReport& report);
};
