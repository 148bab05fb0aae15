#include "CCoreServices.h"

#include "CMemorySettings.h"
#include "CStreamPrompts.h"

#include <iostream>

namespace {
IPrompts* g_prompts = nullptr;
ISettingsStore* g_settings = nullptr;
std::ostream* g_out = nullptr;

IPrompts& DefaultPrompts()
{
    static CStreamPrompts prompts(std::cerr);
    return prompts;
}

ISettingsStore& DefaultSettings()
{
    static CMemorySettings settings;
    return settings;
}
} // namespace

IPrompts& CCoreServices::Prompts() { return g_prompts ? *g_prompts : DefaultPrompts(); }

ISettingsStore& CCoreServices::Settings() { return g_settings ? *g_settings : DefaultSettings(); }

std::ostream& CCoreServices::Out() { return g_out ? *g_out : std::cerr; }

void CCoreServices::SetPrompts(IPrompts* prompts) { g_prompts = prompts; }

void CCoreServices::SetSettings(ISettingsStore* settings) { g_settings = settings; }

void CCoreServices::SetOut(std::ostream* out) { g_out = out; }
