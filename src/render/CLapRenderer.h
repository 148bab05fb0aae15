#pragma once

class CLapFile;

// Draws a recorded lap as one dark red line through its samples.
class CLapRenderer {
public:
    static void Draw(const CLapFile& lap);
};
