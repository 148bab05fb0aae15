#include "CDisplayItem.h"

#include "CCoreServices.h"
#include "IPrompts.h"

void CDisplayItem::ShowData()
{
    CCoreServices::Prompts().Message("Current I Do not know how to show you data on this type");
}
