#include "CCliContext.h"

#include "CBfa.h"
#include "CBfp.h"

std::vector<std::string> LoadWarningsOf(const CBfp& bigFile) { return bigFile.LoadWarnings(); }

std::vector<std::string> LoadWarningsOf(const CBfa& archive)
{
    if (archive.IsComplete())
        return {};
    return {"ends early; only the whole images and rows in it are kept"};
}
