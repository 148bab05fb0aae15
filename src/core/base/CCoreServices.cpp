/*
 * Keeps the installed settings store and diagnostic stream as file-scope pointers it does not own.
 * Each getter falls back to a lazily created in-memory store or to std::cerr while its pointer is
 * null.
 */
#include "CCoreServices.h"

#include "CMemorySettings.h"

#include <iostream>

namespace {
ISettingsStore* g_settings = nullptr;
std::ostream* g_out = nullptr;

ISettingsStore& DefaultSettings()
{
    static CMemorySettings settings;
    return settings;
}
} // namespace

ISettingsStore& CCoreServices::Settings() { return g_settings ? *g_settings : DefaultSettings(); }

std::ostream& CCoreServices::Out() { return g_out ? *g_out : std::cerr; }

void CCoreServices::SetSettings(ISettingsStore* settings) { g_settings = settings; }

void CCoreServices::SetOut(std::ostream* out) { g_out = out; }
