/*
 * While alive, routes core trace output into the private sink; on destruction, resets it to
 * nullptr.
 */
#include "CBenchQuiet.h"

#include "CCoreServices.h"

CBenchQuiet::CBenchQuiet() { CCoreServices::SetOut(&m_Sink); }

CBenchQuiet::~CBenchQuiet() { CCoreServices::SetOut(nullptr); }
