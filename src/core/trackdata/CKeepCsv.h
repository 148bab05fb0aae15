#pragma once

#include <string>

class CBfpKeep;
class CReport;

// "Export CC Data": the five AI lines and the AI items as comma-separated
// values, one row per AI section, line feeds only, no header row.
class CKeepCsv {
public:
    // The rows: x and y of the section's point in lines 0-4 ("%f,%f",
    // always with a full stop), then the item's four bytes and its value as
    // a signed number. A section is written only where all five lines and
    // the item list hold it.
    static std::string Build(const CBfpKeep& keep);
    // Writes the rows safely to path; on failure reports "Cannot Open CSV
    // file" and the reason and returns false (the old file, if any, stays as
    // it was).
    static bool Export(const CBfpKeep& keep, const std::string& path, std::string* error = nullptr,
                       CReport* report = nullptr);
};
