/*
 * Keeps a pointer to the installed IPrompts and falls back to a CStreamPrompts on standard error.
 * Show walks a report's entries in order, sending messages to the prompts and everything else to
 * the core output.
 */
#include "CEditorPrompts.h"

#include "CCoreServices.h"
#include "CReport.h"
#include "CStreamPrompts.h"

#include <iostream>

namespace {
// Not owned: the installer must keep the object alive while it is set.
IPrompts* g_prompts = nullptr;

IPrompts& DefaultPrompts()
{
    // Built on first use, only when no prompts are installed.
    static CStreamPrompts prompts(std::cerr);
    return prompts;
}
} // namespace

IPrompts& CEditorPrompts::Get() { return g_prompts ? *g_prompts : DefaultPrompts(); }

void CEditorPrompts::Set(IPrompts* prompts) { g_prompts = prompts; }

void CEditorPrompts::Show(const CReport& report)
{
    for (const CReport::Entry& e : report.Entries()) {
        // Any kind of entry other than a message goes to the output stream.
        if (e.kind == CReport::Kind::Message)
            Get().Message(e.text);
        else
            CCoreServices::Out() << e.text << std::endl;
    }
}
