#include "CBenchQuiet.h"

#include "CCoreServices.h"

CBenchQuiet::CBenchQuiet()
{
    CCoreServices::SetPrompts(this);
    CCoreServices::SetOut(&m_Sink);
}

CBenchQuiet::~CBenchQuiet()
{
    CCoreServices::SetPrompts(nullptr);
    CCoreServices::SetOut(nullptr);
}
