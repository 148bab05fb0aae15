/*
 * Supplies the fallback ShowData text for classes that do not override it.
 */
#include "CDisplayItem.h"

std::string CDisplayItem::ShowData() const { return "Current I Do not know how to show you data on this type"; }
