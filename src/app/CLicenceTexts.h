#pragma once

// The texts the About box shows under "Licences...": the notices of the
// program and of the libraries built into it, and the GNU GPL.
class CLicenceTexts {
public:
    static const char* Notices();
    static const char* License();
};
